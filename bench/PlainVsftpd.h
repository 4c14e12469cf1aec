#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// vsftpd without TLS in a child process on 127.0.0.1 and a free port: anonymous logins (no
// password asked) that may read and write everything under `root`. It runs as the user that
// starts it, without chroot, so remote paths are the folder's own absolute paths.
class PlainVsftpd
{
public:
    ~PlainVsftpd() { Stop(); }

    // False, with the reason in Error(), when it does not greet within 15 s.
    bool Start(const QString& root);
    void Stop();

    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_strError; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
