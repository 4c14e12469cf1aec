#pragma once

#include <QProcess>
#include <QString>

// A real FTP server (pyftpdlib) in a child process, serving a folder to one account.
class PyFtpServer
{
public:
    PyFtpServer() = default;
    ~PyFtpServer() { Stop(); }
    PyFtpServer(const PyFtpServer&) = delete;
    PyFtpServer& operator=(const PyFtpServer&) = delete;

    // Starts on a free loopback port; false (with the reason in Error()) when it cannot.
    bool Start(const QString& root, const QString& user, const QString& password,
               const QString& host = QStringLiteral("127.0.0.1"));
    void Stop();
    void Kill();

    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_strError; }

private:
    QProcess m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
