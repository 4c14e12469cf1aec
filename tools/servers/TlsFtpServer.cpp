/*
 * Starts the TLS FTP test script by turning the root, account, certificate and options into
 * command-line switches, then hands them to CServerProcess, which waits for it to listen.
 * --optional and --transcript are added only when set. The password travels in TLS_FTPD_PASSWORD,
 * and the log goes to server.log in this object's temporary folder.
 */
#include "TlsFtpServer.h"

bool CTlsFtpServer::Start(const QString& root, const QString& user, const QString& password,
                          const QString& certFile, const QString& keyFile, const Options& options)
{
    QStringList arguments{QStringLiteral("--root"),    root,
                          QStringLiteral("--user"),    user,
                          QStringLiteral("--cert"),    certFile,
                          QStringLiteral("--key"),     keyFile,
                          QStringLiteral("--tls-max"), options.strTlsMax};
    arguments << QStringLiteral("--host") << options.strHost;
    if (options.bOptional)
        arguments << QStringLiteral("--optional");
    if (!options.strTranscript.isEmpty())
        arguments << QStringLiteral("--transcript") << options.strTranscript;
    return m_process.Start(CServerProcess::SourceDir() +
                               QStringLiteral("/tools/servers/tls_ftpd.py"),
                           arguments, {{QStringLiteral("TLS_FTPD_PASSWORD"), password}},
                           m_logDir.filePath(QStringLiteral("server.log")));
}
