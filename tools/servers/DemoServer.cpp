#include "DemoServer.h"

#include <QDir>

CDemoServer::CDemoServer()
{
    QDir().mkpath(RootDir());
}

bool CDemoServer::Start(const QString& adminPassword, QString* error)
{
    const bool bStarted = m_process.Start(
        CServerProcess::SourceDir() + QStringLiteral("/tools/demo_server/demo_server.py"),
        {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), RootDir(),
         QStringLiteral("--accounts"), m_dir.filePath(QStringLiteral("accounts.json")),
         QStringLiteral("--encoding"), m_strEncoding, QStringLiteral("--exit-on-stdin-eof")},
        {{QStringLiteral("BRAMBLE_ADMIN_PASSWORD"), adminPassword}},
        m_dir.filePath(QStringLiteral("server.log")));
    if (!bStarted && error)
        *error = m_process.Error();
    return bStarted;
}
