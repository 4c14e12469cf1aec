#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// A Python FTP server in a child process, for tests, benchmarks and the snapshot tool. The
// script prints "listening on HOST:PORT" as its first line once it accepts connections; its
// log goes to a file, so a full pipe can never stall it while nobody reads. Secrets go in the
// environment, never in the arguments. The server is stopped when this object goes.
class CServerProcess
{
public:
    CServerProcess() = default;
    ~CServerProcess() { Stop(); }
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    // Runs `script` with the arguments and the extra environment, and waits until it listens.
    // False, with the reason in Error(), when it does not within 15 s.
    bool Start(const QString& script, const QStringList& arguments,
               const QList<QPair<QString, QString>>& environment, const QString& logFile);
    // Asks the server to end, and kills it when it does not.
    void Stop();
    // Ends the server at once, without the goodbye a stop gives its sessions.
    void Kill();

    QString Host() const { return m_strHost; }
    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_strError; }
    // What the server has logged so far.
    QString Log() const;

    // Where the servers' scripts are: this source tree unless COPPICE_SOURCE_DIR says otherwise.
    static QString SourceDir();

private:
    QProcess m_process;
    QString m_strLogFile;
    QString m_strHost;
    quint16 m_nPort = 0;
    QString m_strError;
};
