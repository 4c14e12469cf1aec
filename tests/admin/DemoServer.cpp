/*
 * Runs the demo server script as a child process for a test and reads the port it chose from its
 * first line of output. Start must succeed before Port means anything, because Port stays 0 until
 * then. The root folder, the accounts file and the log all live in one temporary folder. Log reads
 * the server's standard error back from the log file, and the destructor stops the process.
 */
#include "DemoServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>

DemoServer::~DemoServer()
{
    // There is nothing to stop if Start never launched the process or it has already ended.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A polite stop comes first; the process is killed only if it has not ended within five
    // seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

bool DemoServer::Start(const QString& adminPassword, const QString& encoding)
{
    const QString python =
        qEnvironmentVariable("COPPICE_PYTHON", QStringLiteral("/usr/bin/python3"));
    const QString source = qEnvironmentVariable("COPPICE_SOURCE_DIR");
    // An invalid m_dir means the temporary folder could not be made, and the root, the accounts
    // file and the log all need it.
    if (source.isEmpty() || !m_dir.isValid()) {
        m_strError = QStringLiteral("no COPPICE_SOURCE_DIR or no temporary folder");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRAMBLE_ADMIN_PASSWORD"), adminPassword); // not in the arguments
    m_process.setProcessEnvironment(env);
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
    // The server ends when this process closes its standard input, even after a crash.
    m_process.start(
        python, {source + QStringLiteral("/tools/demo_server/demo_server.py"),
                 QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"), RootDir(),
                 QStringLiteral("--accounts"), m_dir.filePath(QStringLiteral("accounts.json")),
                 QStringLiteral("--admin-user"), QStringLiteral("admin"),
                 QStringLiteral("--encoding"), encoding, QStringLiteral("--exit-on-stdin-eof")});
    // Waits up to 15 seconds for a whole first line and stops early if the process dies. Each wait
    // is capped by the time left, but never below 1 ms, because 0 would return at once and -1
    // would wait forever.
    const QDeadlineTimer deadline(15000);
    while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning &&
           !deadline.hasExpired())
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
    const QByteArray first = m_process.readLine().trimmed();
    // A process that died or printed something else fails here, with its log as the reason.
    if (!first.startsWith("listening on ")) {
        m_strError = QStringLiteral("demo server did not start: ") + Log();
        return false;
    }
    m_nPort = quint16(first.mid(first.lastIndexOf(':') + 1).toUInt());
    return m_nPort != 0;
}

QString DemoServer::Log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
