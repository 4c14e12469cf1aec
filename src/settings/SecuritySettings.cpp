/*
 * Keeps connection security choices in the default QSettings through static, stateless calls, each
 * opening its own QSettings and syncing after a write. Trust and plain-login decisions are stored
 * per host and port through Key, so a lookup and a write for the same endpoint meet on the same
 * entry.
 */
#include "settings/SecuritySettings.h"

#include <QSettings>
#include <QUrl>

namespace {

const QString kSecurityKey = QStringLiteral("Settings/Security");
const QString kTrustedGroup = QStringLiteral("TrustedCertificates");
const QString kPlainGroup = QStringLiteral("PlainLoginAllowed");

} // namespace

QString CSecuritySettings::Key(const QString& host, quint16 port)
{
    // The host is case-insensitive: "FTP.Example.com" and 21 give "ftp.example.com%3A21", since
    // ':' is percent-encoded too.
    return QString::fromLatin1(
        QUrl::toPercentEncoding(host.toLower() + QLatin1Char(':') + QString::number(port)));
}

int CSecuritySettings::LoadSecurity()
{
    bool ok = false;
    // A stored "7" or "abc" both load as kRequireTls.
    const int value = QSettings().value(kSecurityKey, kRequireTls).toInt(&ok);
    // Anything unknown is read as the safe choice.
    return ok && value >= kRequireTls && value <= kPlain ? value : kRequireTls;
}

void CSecuritySettings::SaveSecurity(int security)
{
    QSettings settings;
    // Not range-checked; a value outside 0..2 reads back as kRequireTls.
    settings.setValue(kSecurityKey, security);
    settings.sync();
}

QByteArray CSecuritySettings::TrustedCertificate(const QString& host, quint16 port)
{
    QSettings settings;
    settings.beginGroup(kTrustedGroup);
    // With no entry the value is empty, and so is the decoded result.
    return QByteArray::fromBase64(settings.value(Key(host, port)).toByteArray());
}

void CSecuritySettings::TrustCertificate(const QString& host, quint16 port, const QByteArray& der)
{
    QSettings settings;
    settings.beginGroup(kTrustedGroup);
    // Replaces any certificate already trusted for this host and port.
    settings.setValue(Key(host, port), QString::fromLatin1(der.toBase64()));
    settings.endGroup();
    settings.sync();
}

bool CSecuritySettings::PlainLoginAllowed(const QString& host, quint16 port)
{
    QSettings settings;
    settings.beginGroup(kPlainGroup);
    return settings.value(Key(host, port), false).toBool();
}

void CSecuritySettings::AllowPlainLogin(const QString& host, quint16 port)
{
    QSettings settings;
    settings.beginGroup(kPlainGroup);
    settings.setValue(Key(host, port), true);
    settings.endGroup();
    settings.sync();
}
