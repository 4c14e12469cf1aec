/*
 * Splits connection settings between a QSettings group and the system keyring. ReadFile reads the
 * file and strips any clear-text password from it. Load and LoadWithoutKeyring both start there,
 * then read the keyring or move the leftover password into it. Save writes the file first, then
 * stores or removes the keyring entry. The ...Later methods do the keyring half without waiting,
 * for callers that must not block.
 */
#include "settings/SettingsStore.h"

#include "settings/Keyring.h"

#include <QCoreApplication>
#include <QSettings>

CSettingsStore::CSettingsStore(int nKeyringTimeoutMs) : m_nKeyringTimeoutMs(nKeyringTimeoutMs) {}

QString CSettingsStore::KeyringService()
{
    // A different application name points every keyring read and write at a different service.
    return QCoreApplication::applicationName();
}

ConnectionSettings CSettingsStore::ReadFile(bool& bLegacyPassword) const
{
    ConnectionSettings result;
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    result.strHost = settings.value(QStringLiteral("Host"), QString()).toString();
    result.strUserName = settings.value(QStringLiteral("UserName"), QString()).toString();
    // Any nonzero stored value, such as 5, becomes 1.
    result.nPassiveMode = settings.value(QStringLiteral("PassiveMode"), 0).toInt() != 0 ? 1 : 0;
    bLegacyPassword = settings.contains(QStringLiteral("Password"));
    result.strPassword = settings.value(QStringLiteral("Password")).toString();
    settings.endGroup();
    if (bLegacyPassword) {
        // A clear-text password never stays in the file, even with no keyring to take it.
        settings.remove(QLatin1String(kPasswordKey));
        settings.sync();
    }
    return result;
}

ConnectionSettings CSettingsStore::Load() const
{
    bool bLegacy = false;
    ConnectionSettings result = ReadFile(bLegacy);
    const CKeyring keyring(KeyringService(), m_nKeyringTimeoutMs);
    if (bLegacy) {
        // The keyring's answer is not checked: when the keyring is unavailable the moved password
        // lives on only in the values returned for this run.
        if (!result.strPassword.isEmpty())
            keyring.Write(QLatin1String(kPasswordKey), result.strPassword);
        // A password found in the file is used without reading the keyring.
        return result;
    }
    QString strPassword;
    // On NotFound or Unavailable the password stays empty.
    if (keyring.Read(QLatin1String(kPasswordKey), strPassword) == CKeyring::Result::Ok)
        result.strPassword = strPassword;
    return result;
}

void CSettingsStore::Save(const ConnectionSettings& values) const
{
    SaveWithoutKeyring(values);
    const CKeyring keyring(KeyringService(), m_nKeyringTimeoutMs);
    if (values.strPassword.isEmpty())
        keyring.Remove(QLatin1String(kPasswordKey));
    else
        keyring.Write(QLatin1String(kPasswordKey), values.strPassword);
}

ConnectionSettings CSettingsStore::LoadWithoutKeyring() const
{
    bool bLegacy = false;
    ConnectionSettings result = ReadFile(bLegacy);
    if (bLegacy && !result.strPassword.isEmpty())
        CKeyring(KeyringService())
            .WriteLater(QLatin1String(kPasswordKey), result.strPassword, nullptr, {});
    return result;
}

void CSettingsStore::SaveWithoutKeyring(const ConnectionSettings& values) const
{
    // Only host, account and passive mode are written; the password never reaches the file.
    QSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    settings.setValue(QStringLiteral("Host"), values.strHost);
    settings.setValue(QStringLiteral("UserName"), values.strUserName);
    settings.setValue(QStringLiteral("PassiveMode"), values.nPassiveMode);
    settings.endGroup();
    settings.sync();
}

void CSettingsStore::ReadPasswordLater(QObject* context, CKeyring::Done done) const
{
    CKeyring(KeyringService()).ReadLater(QLatin1String(kPasswordKey), context, std::move(done));
}

void CSettingsStore::SavePasswordLater(const QString& password, QObject* context,
                                       CKeyring::Done done) const
{
    const CKeyring keyring(KeyringService());
    if (password.isEmpty())
        keyring.RemoveLater(QLatin1String(kPasswordKey), context, std::move(done));
    else
        keyring.WriteLater(QLatin1String(kPasswordKey), password, context, std::move(done));
}
