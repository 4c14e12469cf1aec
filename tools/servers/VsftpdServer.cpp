#include "VsftpdServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

CVsftpdServer::~CVsftpdServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(3000);
    }
}

bool CVsftpdServer::Start(const QString& root)
{
    const QString binary = QStringLiteral("/usr/sbin/vsftpd");
    if (!QFile::exists(binary) || !m_dir.isValid()) {
        m_strError = QStringLiteral("vsftpd is not installed (scripts/setup.sh installs it)");
        return false;
    }
    // A port that was free a moment ago; vsftpd cannot be told to pick one.
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost)) {
            m_strError = probe.errorString();
            return false;
        }
        m_nPort = probe.serverPort();
    }
    const QString empty = m_dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    const QString config = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_strError = file.errorString();
        return false;
    }
    file.write(QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                              "listen_port=%1\nbackground=NO\nrun_as_launching_user=YES\n"
                              "anonymous_enable=YES\nno_anon_password=YES\nlocal_enable=NO\n"
                              "write_enable=NO\nanon_root=%2\nseccomp_sandbox=NO\n"
                              "pasv_enable=YES\nxferlog_enable=NO\ndirmessage_enable=NO\n"
                              "secure_chroot_dir=%3\n")
                   .arg(m_nPort)
                   .arg(root, empty)
                   .toUtf8());
    file.close();
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(binary, {config});
    if (!m_process.waitForStarted(5000)) {
        m_strError = m_process.errorString();
        return false;
    }
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_nPort);
        if (socket.waitForConnected(500) && socket.waitForReadyRead(2000) &&
            socket.readLine().startsWith("220"))
            return true;
        QThread::msleep(50);
    }
    m_strError = QStringLiteral("vsftpd did not start on port %1").arg(m_nPort);
    return false;
}
