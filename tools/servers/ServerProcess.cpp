/*
 * Runs a Python script as a child process and writes its standard error to a log file. Start()
 * waits for the script's first output line ("listening on host:port") and takes the host and port
 * from it. Stop() and Kill() end the process, and Log() rereads the file.
 */
#include "ServerProcess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

bool CServerProcess::Start(const QString& script, const QStringList& arguments,
                           const QList<QPair<QString, QString>>& environment,
                           const QString& logFile)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment)
        env.insert(name, value);
    m_process.setProcessEnvironment(env);
    m_strLogFile = logFile;
    m_process.setStandardErrorFile(logFile);
    const QString python =
        qEnvironmentVariable("COPPICE_PYTHON", QStringLiteral("/usr/bin/python3"));
    m_process.start(python, QStringList{script} + arguments);

    const QDeadlineTimer deadline(15000);
    // Waits up to 15 seconds for one whole line and stops early if the process exits. Each wait is
    // at least 1 ms, so a deadline close to expiry never becomes a zero timeout.
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    // Brackets around the host are optional and dropped: "listening on [::1]:2121" gives host
    // "::1" and port 2121.
    static const QRegularExpression listening(
        QStringLiteral("^listening on \\[?(.*?)\\]?:(\\d+)$"));
    const QRegularExpressionMatch match =
        listening.match(QString::fromUtf8(m_process.readLine().trimmed()));
    m_nPort = match.hasMatch() ? quint16(match.captured(2).toUInt()) : 0;
    // No match and a reported port of 0 both count as failure. The log is read before Stop(), so
    // the error message holds whatever the script wrote.
    if (m_nPort == 0) {
        m_strError = QStringLiteral("server did not start: ") + Log();
        Stop();
        return false;
    }
    m_strHost = match.captured(1);
    return true;
}

void CServerProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        Kill();
}

void CServerProcess::Kill()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

QString CServerProcess::Log() const
{
    QFile file(m_strLogFile);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString CServerProcess::SourceDir()
{
    return qEnvironmentVariable("COPPICE_SOURCE_DIR", QStringLiteral(COPPICE_SOURCE_TREE));
}
