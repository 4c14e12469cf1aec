#pragma once

#include "ServerProcess.h"

#include <QString>
#include <QTemporaryDir>

// An FTP over TLS server (pyftpdlib's TLS handler) in a child process, serving a folder to one
// account with the given certificate. TLS is required on control and data unless `optional`.
class CTlsFtpServer
{
public:
    struct Options
    {
        QString strTlsMax = QStringLiteral("1.3"); // "1.2" or "1.3"
        bool bOptional = false;
        QString strTranscript; // file that records every command line; empty: none
        QString strHost = QStringLiteral("127.0.0.1");
    };

    bool Start(const QString& root, const QString& user, const QString& password,
               const QString& certFile, const QString& keyFile, const Options& options);
    void Stop() { m_process.Stop(); }

    quint16 Port() const { return m_process.Port(); }
    QString Error() const { return m_process.Error(); }
    QString Log() const { return m_process.Log(); }

private:
    QTemporaryDir m_logDir;
    CServerProcess m_process;
};
