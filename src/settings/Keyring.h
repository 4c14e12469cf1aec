#pragma once

#include <QString>

namespace QKeychain {
class Job;
}

// Synchronous access to the system keyring (Secret Service, Credential Manager, Keychain).
// Each call waits in a nested event loop for at most the time-out; a keyring that is absent,
// locked or too slow counts as unavailable, and nothing is stored anywhere else.
//
//     CKeyring keyring(QStringLiteral("coppice"));
//     QString secret;
//     if (keyring.Read(QStringLiteral("Settings/Password"), secret) == CKeyring::Result::Ok) ...
class CKeyring
{
public:
    enum class Result
    {
        Ok,
        NotFound,
        Unavailable,
    };

    explicit CKeyring(const QString& service, int nTimeoutMs = 5000);

    Result Read(const QString& key, QString& value) const;
    Result Write(const QString& key, const QString& value) const;
    Result Remove(const QString& key) const;

private:
    Result Run(QKeychain::Job* job) const;

    QString m_strService;
    int m_nTimeoutMs;
};
