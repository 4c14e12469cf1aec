#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The demo server in a private folder on a free loopback port, for as long as this object
// lives. Start() returns when it listens.
class CDemoServer
{
public:
    explicit CDemoServer(const QString& sourceDir);
    ~CDemoServer();

    bool Start(const QString& adminPassword, QString* error = nullptr);
    QString Host() const { return m_strHost; }
    quint16 Port() const { return m_nPort; }
    // The folder the server serves, for laying out sample files before Start().
    QString RootDir() const { return m_dir.filePath(QStringLiteral("root")); }
    QString StandardError() const { return m_strStderr; }

private:
    QString m_strSourceDir;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_strHost;
    quint16 m_nPort = 0;
    QString m_strStderr;
};
