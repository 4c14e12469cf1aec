#pragma once

#include "ServerProcess.h"

#include <QString>
#include <QTemporaryDir>

// The demo server in a private folder on a free loopback port, for as long as this object
// lives. Start() returns when it listens.
class CDemoServer
{
public:
    CDemoServer();

    // "utf-8" (the default) or "cp950": how names and replies go on the wire. Before Start().
    void SetEncoding(const QString& encoding) { m_strEncoding = encoding; }
    // FTP over TLS, required, with the certificate made in (or taken from) this folder. Before
    // Start().
    void SetTlsDir(const QString& dir) { m_strTlsDir = dir; }
    bool Start(const QString& adminPassword, QString* error = nullptr);
    // Ends the server at once, without the goodbye a stop gives its sessions.
    void Kill() { m_process.Kill(); }
    QString Host() const { return m_process.Host(); }
    quint16 Port() const { return m_process.Port(); }
    // The folder the server serves, for laying out sample files before Start().
    QString RootDir() const { return m_dir.filePath(QStringLiteral("root")); }
    // What the server has logged so far.
    QString StandardError() const { return m_process.Log(); }

private:
    QString m_strEncoding = QStringLiteral("utf-8");
    QString m_strTlsDir;
    QTemporaryDir m_dir;
    CServerProcess m_process;
};
