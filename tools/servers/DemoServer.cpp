/*
 * Builds the demo server's command line and hands it to CServerProcess. The constructor creates
 * the root folder inside the temporary directory, so sample files can be placed there before
 * Start().
 */
#include "DemoServer.h"

#include <QDir>

CDemoServer::CDemoServer()
{
    QDir().mkpath(RootDir());
}

bool CDemoServer::Start(const QString& adminPassword, QString* error)
{
    // Port 0 leaves the choice of a free port to the script, which reports it back. Encoding and
    // TLS settings are read here, so they must be set first.
    QStringList arguments{QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--root"),
                          RootDir(),
                          QStringLiteral("--accounts"),
                          m_dir.filePath(QStringLiteral("accounts.json")),
                          QStringLiteral("--encoding"),
                          m_strEncoding,
                          QStringLiteral("--exit-on-stdin-eof")};
    if (!m_strTlsDir.isEmpty())
        arguments << QStringLiteral("--tls-dir") << m_strTlsDir;
    // The admin password travels in the environment, not in the arguments.
    const bool bStarted = m_process.Start(
        CServerProcess::SourceDir() + QStringLiteral("/tools/demo_server/demo_server.py"),
        arguments, {{QStringLiteral("BRAMBLE_ADMIN_PASSWORD"), adminPassword}},
        m_dir.filePath(QStringLiteral("server.log")));
    if (!bStarted && error)
        *error = m_process.Error();
    return bStarted;
}
