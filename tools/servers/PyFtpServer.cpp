/*
 * Runs plain_ftpd.py through CServerProcess and passes the password in the environment. The
 * server's standard error goes to a log in a temporary folder that lasts as long as this object.
 */
#include "PyFtpServer.h"

bool CPyFtpServer::Start(const QString& root, const QString& user, const QString& password,
                         const QString& host)
{
    return m_process.Start(CServerProcess::SourceDir() +
                               QStringLiteral("/tools/servers/plain_ftpd.py"),
                           {QStringLiteral("--root"), root, QStringLiteral("--user"), user,
                            QStringLiteral("--host"), host},
                           {{QStringLiteral("PLAIN_FTPD_PASSWORD"), password}},
                           m_logDir.filePath(QStringLiteral("server.log")));
}
