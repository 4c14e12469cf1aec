#pragma once

#include "settings/Keyring.h"

#include <QString>

// The four connection values the main window remembers between runs.
struct ConnectionSettings
{
    QString strHost;
    QString strUserName;
    QString strPassword;
    int nPassiveMode = 0;
};

// Reads and writes the connection values: host, account and passive mode in the settings
// group "Settings" of the default QSettings, the password in the system keyring only.
// A password left in the settings file by an older version is moved to the keyring and
// removed from the file on Load().
class CSettingsStore
{
public:
    static constexpr const char* kGroup = "Settings";
    static constexpr const char* kPasswordKey = "Settings/Password";

    explicit CSettingsStore(int nKeyringTimeoutMs = 5000);

    // Waits for the keyring (at most the time-out).
    ConnectionSettings Load() const;
    // Values are stored as typed, an empty one as empty. Failures are not reported.
    void Save(const ConnectionSettings& settings) const;

    // For a window, which must not wait for the keyring: the values of the settings file (the
    // password only when an older version left it there), then the password when the keyring
    // answers; an empty password removes the stored one.
    ConnectionSettings LoadWithoutKeyring() const;
    void SaveWithoutKeyring(const ConnectionSettings& settings) const;
    void ReadPasswordLater(QObject* context, CKeyring::Done done) const;
    void SavePasswordLater(const QString& password, QObject* context, CKeyring::Done done) const;

    // The keyring service the password is kept under: the application name.
    static QString KeyringService();

private:
    // The file's values; a password found there is taken out of the file and returned.
    ConnectionSettings ReadFile(bool& bLegacyPassword) const;

    int m_nKeyringTimeoutMs;
};
