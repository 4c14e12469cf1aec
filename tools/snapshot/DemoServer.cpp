/*
 * Runs the demo server script under Python in a temporary folder, serving that folder's root
 * subfolder, and learns its address from the first line it prints. The constructor makes the root
 * folder, so sample files can be laid out before Start. Start passes the admin password in the
 * environment and asks for port 0, so the server picks its own port. The destructor and Kill end
 * the process.
 */
#include "DemoServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>

CDemoServer::CDemoServer(const QString& sourceDir) : m_strSourceDir(sourceDir)
{
    QDir().mkpath(RootDir());
}

CDemoServer::~CDemoServer()
{
    // A running server is asked to end and gets 3 s before it is killed; the last wait lets a
    // killed process exit before the QProcess is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString CDemoServer::StandardError() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void CDemoServer::Kill()
{
    m_process.kill();
    m_process.waitForFinished(3000);
}

bool CDemoServer::Start(const QString& adminPassword, QString* error)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("BRAMBLE_ADMIN_PASSWORD"), adminPassword);
    m_process.setProcessEnvironment(env);
    // Its log goes to a file, so a full pipe can never stall it while nobody reads.
    m_process.setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")));
    const QString python =
        qEnvironmentVariable("COPPICE_PYTHON", QStringLiteral("/usr/bin/python3"));
    m_process.start(python,
                    {m_strSourceDir + QStringLiteral("/tools/demo_server/demo_server.py"),
                     QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--root"),
                     RootDir(), QStringLiteral("--accounts"),
                     m_dir.filePath(QStringLiteral("accounts.json")), QStringLiteral("--encoding"),
                     m_strEncoding, QStringLiteral("--exit-on-stdin-eof")});
    const QDeadlineTimer deadline(15000);
    QByteArray line;
    // Reads standard output until a whole line has arrived or 15 s pass. Each wait gets what is
    // left of the deadline, but at least 1 ms, so no zero or negative value reaches
    // waitForReadyRead.
    while (!line.contains('\n') && !deadline.hasExpired()) {
        if (!m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        line += m_process.readAllStandardOutput();
    }
    static const QRegularExpression listening(
        QStringLiteral("^listening on \\[?([^\\]]+?)\\]?:(\\d+)"));
    const QRegularExpressionMatch match = listening.match(QString::fromUtf8(line));
    if (!match.hasMatch()) {
        if (error)
            *error = QStringLiteral("demo server did not start: ") + StandardError();
        return false;
    }
    m_strHost = match.captured(1);
    m_nPort = quint16(match.captured(2).toUInt());
    return true;
}
