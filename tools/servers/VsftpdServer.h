#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// vsftpd in a child process on 127.0.0.1 and a free port, from a configuration written here:
// anonymous logins (no password asked) into `root`, TLS forced for logins and data with the
// given certificate, and the data connections required to resume the control connection's
// TLS session. It runs as the user that starts it, root or not, so it needs no system account.
class CVsftpdServer
{
public:
    struct Options
    {
        QString strTlsMax = QStringLiteral("1.3"); // "1.2" or "1.3"
        bool bRequireReuse = true;
        bool bTls = true; // false: plain FTP, no certificate needed
        bool bLog = true; // false: no protocol log, which a figure would include
    };

    ~CVsftpdServer() { Stop(); }

    // False, with the reason in Error(), when it does not accept connections within 15 s.
    bool Start(const QString& root, const QString& certFile, const QString& keyFile,
               const Options& options);
    void Stop();

    quint16 Port() const { return m_nPort; }
    QString Error() const { return m_strError; }
    // The server's protocol log: every command and response.
    QString Log() const;

    static QString Program() { return QStringLiteral("/usr/sbin/vsftpd"); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_nPort = 0;
    QString m_strError;
};
