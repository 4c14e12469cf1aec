#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The demo server in a private folder on a free loopback port, for as long as this object
// lives. Start() returns when it listens; its log goes to a file.
class CDemoServer
{
public:
    explicit CDemoServer(const QString& sourceDir);
    ~CDemoServer();

    // "utf-8" (the default) or "cp950": how names and replies go on the wire. Before Start().
    void SetEncoding(const QString& encoding) { m_strEncoding = encoding; }
    bool Start(const QString& adminPassword, QString* error = nullptr);
    // Ends the server at once, without the goodbye a stop gives its sessions.
    void Kill();
    QString Host() const { return m_strHost; }
    quint16 Port() const { return m_nPort; }
    // The folder the server serves, for laying out sample files before Start().
    QString RootDir() const { return m_dir.filePath(QStringLiteral("root")); }
    // What the server has logged so far.
    QString StandardError() const;

private:
    QString m_strSourceDir;
    QString m_strEncoding = QStringLiteral("utf-8");
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_strHost;
    quint16 m_nPort = 0;
};
