/*
 * Runs vsftpd as a child process on a loopback port the system picks. Start writes a configuration
 * file into the object's temporary folder, launches vsftpd with it and polls until a connection
 * receives the FTP greeting. Stop sends a terminate request and kills the process if it is still
 * running after five seconds. The destructor calls Stop.
 */
#include "PlainVsftpd.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

bool PlainVsftpd::Start(const QString& root)
{
    {
        QTcpServer probe;
        // Port 0 lets the system choose a free port; the probe closes at the end of this block so
        // that vsftpd can bind that port.
        m_nPort = probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
    }
    const QString config = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    QFile file(config);
    // Fails if the temporary folder could not be made, no port was found or the file cannot be
    // opened.
    if (!m_dir.isValid() || m_nPort == 0 || !file.open(QIODevice::WriteOnly)) {
        m_strError = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Sandboxes and namespaces are off: they need privileges a container may not grant. No
    // log: writing one for every command would be part of the figure.
    const QString text =
        QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                       "listen_port=%1\nbackground=NO\nrun_as_launching_user=YES\n"
                       "anonymous_enable=YES\nlocal_enable=NO\nanon_root=%2\n"
                       "no_anon_password=YES\nwrite_enable=YES\nanon_upload_enable=YES\n"
                       "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                       "anon_umask=022\nconnect_from_port_20=NO\nssl_enable=NO\n"
                       "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                       "xferlog_enable=NO\n")
            .arg(m_nPort)
            .arg(root);
    file.write(text.toUtf8());
    file.close();

    // Merged so that the readAll below gets vsftpd's error output too.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/sbin/vsftpd"), {config});
    // vsftpd says nothing when it listens; it is ready once a connection gets its greeting.
    const QDeadlineTimer deadline(15000);
    // Stops early once vsftpd has exited; each attempt can take up to 1 s to connect, 2 s to read
    // and 50 ms of sleep.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_nPort);
        // 220 is the reply code of an FTP server's greeting.
        if (probe.waitForConnected(1000) && probe.waitForReadyRead(2000) &&
            probe.readLine().startsWith("220"))
            return true;
        QThread::msleep(50);
    }
    m_strError = QStringLiteral("vsftpd did not start: ") + QString::fromUtf8(m_process.readAll());
    // Ends a vsftpd that runs but does not greet, so a failed Start leaves no process behind.
    Stop();
    return false;
}

void PlainVsftpd::Stop()
{
    // Makes Stop a no-op before Start and when called a second time, as the destructor does.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}
