#pragma once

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

    ConnectionSettings Load() const;
    // Values are stored as typed, an empty one as empty. Failures are not reported.
    void Save(const ConnectionSettings& settings) const;

    // The keyring service the password is kept under: the application name.
    static QString KeyringService();

private:
    int m_nKeyringTimeoutMs;
};
