#pragma once

#include <QString>
#include <QStringList>

// A self-signed certificate and its key, made by `openssl req` in a folder, for the TLS servers
// of tests and benchmarks.
class CTestCertificate
{
public:
    // Writes cert.pem and key.pem into `dir` for `commonName`, valid for `days` and for the
    // subject alternative names (e.g. "DNS:localhost", "IP:127.0.0.1"). False, with the reason
    // in Error(), when openssl fails.
    bool Make(const QString& dir, const QString& commonName = QStringLiteral("localhost"),
              const QStringList& altNames = {QStringLiteral("DNS:localhost"),
                                             QStringLiteral("IP:127.0.0.1")},
              int days = 30);

    // The same, but expired a day ago (openssl req cannot date a certificate back).
    bool MakeExpired(const QString& dir, const QString& commonName = QStringLiteral("localhost"));

    QString CertFile() const { return m_strCert; }
    QString KeyFile() const { return m_strKey; }
    QString Error() const { return m_strError; }

private:
    QString m_strCert;
    QString m_strKey;
    QString m_strError;
};
