#pragma once

#include <QString>

#include <functional>

class QObject;

namespace QKeychain {
class Job;
}

// Access to the system keyring (Secret Service, Credential Manager, Keychain). Read, Write
// and Remove wait in a nested event loop for at most the time-out; the ...Later calls return
// at once and report when the keyring answers, so a window never waits for a keyring that
// asks its user for a password or is slow to start. A keyring that is absent, locked or too
// slow counts as unavailable, and nothing is stored anywhere else.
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

    // The result, the secret read (empty for a write or a removal), and why it failed.
    using Done = std::function<void(Result result, const QString& value, const QString& why)>;

    explicit CKeyring(const QString& service, int nTimeoutMs = 5000);

    Result Read(const QString& key, QString& value) const;
    Result Write(const QString& key, const QString& value) const;
    Result Remove(const QString& key) const;

    // `done` runs on the context's thread when the keyring answers, unless the context is gone
    // by then; a null context or `done` drops the answer.
    void ReadLater(const QString& key, QObject* context, Done done) const;
    void WriteLater(const QString& key, const QString& value, QObject* context, Done done) const;
    void RemoveLater(const QString& key, QObject* context, Done done) const;

private:
    Result Run(QKeychain::Job* job) const;
    static Result ResultOf(const QKeychain::Job* job);
    static void RunLater(QKeychain::Job* job, QObject* context, Done done);

    QString m_strService;
    int m_nTimeoutMs;
};
