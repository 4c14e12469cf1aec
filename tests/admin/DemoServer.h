#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The demo server in a private folder on a free loopback port, for as long as this object
// lives. Its log goes to a file, so a full pipe can never stall it.
class DemoServer
{
public:
    DemoServer() = default;
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    // encoding: "utf-8" or "cp950". False, with the reason in Error(), when it cannot start.
    bool Start(const QString& adminPassword, const QString& encoding);

    QString Host() const { return QStringLiteral("127.0.0.1"); }
    quint16 Port() const { return m_nPort; }
    QString RootDir() const { return m_dir.filePath(QStringLiteral("root")); }
    QString Error() const { return m_strError; }
    QString Log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
