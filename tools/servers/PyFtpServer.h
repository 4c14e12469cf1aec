#pragma once

#include "ServerProcess.h"

#include <QString>
#include <QTemporaryDir>

// A plain FTP server (pyftpdlib) in a child process, serving a folder to one account.
class CPyFtpServer
{
public:
    // Starts on a free port of `host`; false (with the reason in Error()) when it cannot.
    bool Start(const QString& root, const QString& user, const QString& password,
               const QString& host = QStringLiteral("127.0.0.1"));
    void Stop() { m_process.Stop(); }
    void Kill() { m_process.Kill(); }

    quint16 Port() const { return m_process.Port(); }
    QString Error() const { return m_process.Error(); }

private:
    QTemporaryDir m_logDir;
    CServerProcess m_process;
};
