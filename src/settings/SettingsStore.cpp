#include "settings/SettingsStore.h"

#include "settings/Keyring.h"

#include <QCoreApplication>
#include <QSettings>

CSettingsStore::CSettingsStore(int nKeyringTimeoutMs) : m_nKeyringTimeoutMs(nKeyringTimeoutMs) {}

QString CSettingsStore::KeyringService()
{
    return QCoreApplication::applicationName();
}

ConnectionSettings CSettingsStore::Load() const
{
    ConnectionSettings result;
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    result.strHost = settings.value(QStringLiteral("Host"), QString()).toString();
    result.strUserName = settings.value(QStringLiteral("UserName"), QString()).toString();
    result.nPassiveMode = settings.value(QStringLiteral("PassiveMode"), 0).toInt() != 0 ? 1 : 0;
    const bool bLegacy = settings.contains(QStringLiteral("Password"));
    const QString strLegacy = settings.value(QStringLiteral("Password")).toString();
    settings.endGroup();

    const CKeyring keyring(KeyringService(), m_nKeyringTimeoutMs);
    if (bLegacy) {
        // A clear-text password never stays in the file, even with no keyring to take it.
        result.strPassword = strLegacy;
        if (!strLegacy.isEmpty())
            keyring.Write(QLatin1String(kPasswordKey), strLegacy);
        settings.remove(QLatin1String(kPasswordKey));
        settings.sync();
        return result;
    }
    QString strPassword;
    if (keyring.Read(QLatin1String(kPasswordKey), strPassword) == CKeyring::Result::Ok)
        result.strPassword = strPassword;
    return result;
}

void CSettingsStore::Save(const ConnectionSettings& values) const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Host"), values.strHost);
    settings.setValue(QStringLiteral("UserName"), values.strUserName);
    settings.setValue(QStringLiteral("PassiveMode"), values.nPassiveMode);
    settings.endGroup();
    settings.sync();

    const CKeyring keyring(KeyringService(), m_nKeyringTimeoutMs);
    if (values.strPassword.isEmpty())
        keyring.Remove(QLatin1String(kPasswordKey));
    else
        keyring.Write(QLatin1String(kPasswordKey), values.strPassword);
}
