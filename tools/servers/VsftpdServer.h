#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// vsftpd in a child process, serving a folder read-only to anonymous users on a free loopback
// port, for as long as this object lives. It runs as the user who starts it, so it needs no
// privileges and touches nothing of the system's own vsftpd.
class CVsftpdServer
{
public:
    ~CVsftpdServer();

    // False, with the reason in Error(), when it does not accept connections within 10 s.
    bool Start(const QString& root);
    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_strError; }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
