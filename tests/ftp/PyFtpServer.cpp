/*
 * Starts a Python FTP script as a child process and learns its port from the first line the script
 * prints. Start passes the password through the environment rather than the arguments, waits up to
 * 15 seconds for one full line, and treats any first line not starting with "listening on " as
 * failure, stopping the child. Stop asks the child to end and falls back to Kill when it lingers.
 */
#include "PyFtpServer.h"

#include <QDeadlineTimer>
#include <QProcessEnvironment>

bool PyFtpServer::Start(const QString& root, const QString& user, const QString& password,
                        const QString& host)
{
    const QString python =
        qEnvironmentVariable("COPPICE_PYTHON", QStringLiteral("/usr/bin/python3"));
    const QString script = QStringLiteral(COPPICE_TESTS_FTP_DIR "/plain_ftpd.py");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PLAIN_FTPD_PASSWORD"), password); // never in the arguments
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(python, {script, QStringLiteral("--root"), root, QStringLiteral("--user"), user,
                             QStringLiteral("--host"), host});
    // Loops until a full line is ready, the child has exited or 15 seconds have passed;
    // waitForReadyRead always gets at least 1 ms, so a deadline that is nearly spent never becomes
    // a wait of 0 or less.
    const QDeadlineTimer deadline(15000);
    QByteArray first;
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    first = m_process.readLine().trimmed();
    if (!first.startsWith("listening on ")) {
        m_strError = QStringLiteral("server did not start: ") + QString::fromUtf8(first);
        Stop();
        return false;
    }
    // The port is the text after the last colon: a line ending in ":2121" gives 2121, while text
    // that is not a number gives 0, which Start returns as false.
    m_nPort = quint16(first.mid(first.lastIndexOf(':') + 1).toUInt());
    return m_nPort != 0;
}

void PyFtpServer::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // Waits at most 5 seconds for a graceful exit, then kills the child.
    if (!m_process.waitForFinished(5000))
        Kill();
}

void PyFtpServer::Kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}
