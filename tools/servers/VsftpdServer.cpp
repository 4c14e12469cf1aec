/*
 * Runs vsftpd as a child process from a configuration written into a temporary folder, and reports
 * it ready only once a connection to its port gets a 220 greeting. Start picks a free loopback
 * port and writes the configuration, with TLS and logging set by the options. For a 1.2 cap it
 * also points OpenSSL at a capping configuration, then starts the program and polls. Stop, the
 * destructor and a failed Start all end the process, asking first and killing after 5 s. Log reads
 * the protocol log file written into the same folder.
 */
#include "VsftpdServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// Listening on port 0 lets the system choose an unused loopback port. The probe closes when it
// goes out of scope, leaving the number for vsftpd to bind. The result is 0 when listening fails.
quint16 FreePort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

} // namespace

bool CVsftpdServer::Start(const QString& root, const QString& certFile, const QString& keyFile,
                          const Options& options)
{
    m_nPort = FreePort();
    const QString config = m_dir.filePath(QStringLiteral("vsftpd.conf"));
    const QString log = m_dir.filePath(QStringLiteral("vsftpd.log"));
    QFile file(config);
    // A temporary folder that could not be made, no free port, or a configuration file that cannot
    // be opened all end here, before any process starts.
    if (!m_dir.isValid() || m_nPort == 0 || !file.open(QIODevice::WriteOnly)) {
        m_strError = QStringLiteral("cannot write the configuration");
        return false;
    }
    // Sandboxes and namespaces are off: they need privileges a container may not grant.
    QString text = QStringLiteral("listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                                  "listen_port=%1\nbackground=NO\nrun_as_launching_user=YES\n"
                                  "anonymous_enable=YES\nlocal_enable=NO\nanon_root=%2\n"
                                  "no_anon_password=YES\nwrite_enable=YES\nanon_upload_enable=YES\n"
                                  "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                                  "anon_umask=022\nconnect_from_port_20=NO\n"
                                  "seccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n")
                       .arg(m_nPort)
                       .arg(root);
    // With TLS on, anonymous logins and data must both use it; require_ssl_reuse is YES or NO
    // following bRequireReuse.
    if (options.bTls)
        text += QStringLiteral("ssl_enable=YES\nrsa_cert_file=%1\nrsa_private_key_file=%2\n"
                               "allow_anon_ssl=YES\nforce_anon_logins_ssl=YES\n"
                               "force_anon_data_ssl=YES\nssl_ciphers=HIGH\nrequire_ssl_reuse=%3\n")
                    .arg(certFile, keyFile,
                         options.bRequireReuse ? QStringLiteral("YES") : QStringLiteral("NO"));
    else
        text += QStringLiteral("ssl_enable=NO\n");
    // The log path is the one Log() reads. Without logging, no vsftpd.log is written into the
    // folder, and Log() returns an empty string.
    if (options.bLog)
        text += QStringLiteral("xferlog_enable=YES\nxferlog_std_format=NO\nlog_ftp_protocol=YES\n"
                               "vsftpd_log_file=%1\n")
                    .arg(log);
    else
        text += QStringLiteral("xferlog_enable=NO\n");
    file.write(text.toUtf8());
    file.close();

    // The child inherits the whole system environment; OPENSSL_CONF is added only for the 1.2 cap.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (options.strTlsMax == QLatin1String("1.2")) {
        // vsftpd has no switch for TLS 1.3; OpenSSL's own configuration caps it.
        const QString capped = m_dir.filePath(QStringLiteral("openssl.cnf"));
        QFile cnf(capped);
        if (cnf.open(QIODevice::WriteOnly))
            cnf.write("openssl_conf = conf\n[conf]\nssl_conf = ssl\n[ssl]\n"
                      "system_default = tls\n[tls]\nMaxProtocol = TLSv1.2\n");
        env.insert(QStringLiteral("OPENSSL_CONF"), capped);
    }
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The configuration path is vsftpd's only argument; background=NO in it keeps the process
    // attached, so QProcess can watch and stop it.
    m_process.start(Program(), {config});

    // vsftpd says nothing when it listens; it is ready once a connection gets its greeting.
    const QDeadlineTimer deadline(15000);
    // Each round tries a fresh connection, allowing up to 1 s to connect and 2 s for the greeting,
    // then pauses 50 ms. The loop ends early if vsftpd exits, for instance on a rejected
    // configuration; its message is then read from the merged channel below.
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, m_nPort);
        if (probe.waitForConnected(1000) && probe.waitForReadyRead(2000) &&
            probe.readLine().startsWith("220"))
            return true;
        QThread::msleep(50);
    }
    m_strError = QStringLiteral("vsftpd did not start: ") + QString::fromUtf8(m_process.readAll());
    // Stop ends a process still running after the 15 s, so a failed start leaves no server behind.
    Stop();
    return false;
}

void CVsftpdServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate() asks the process to end. After 5 s without an exit, kill() forces it, and the
    // second wait lets it finish before the QProcess is reused or destroyed.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString CVsftpdServer::Log() const
{
    QFile file(m_dir.filePath(QStringLiteral("vsftpd.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
