/*
 * Drives lftp as a timed child process that sees only what this class gives it. The constructor
 * makes a home folder of its own, writes an rc file of `set` lines there and, for a named account,
 * a .netrc file, and builds a small environment. Run starts lftp with that rc file, that
 * environment and an empty stdin, puts the account in the address, and times the whole process.
 * Ok() is false when the folder or a file could not be written; Run does not check it.
 */
#include "LftpPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <cstdio>

namespace {

constexpr int kTimeoutMs = 10 * 60 * 1000; // far beyond any run that works

// Owner-only permissions, and a short write counts as a failure.
bool WritePrivate(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
           file.write(text) == text.size();
}

} // namespace

LftpPeer::LftpPeer(const QString& folder, const QString& user, const QString& password,
                   const QStringList& settings)
    : m_strHome(QDir(folder).filePath(QStringLiteral("lftp-home"))),
      m_strRc(QDir(m_strHome).filePath(QStringLiteral("rc"))), m_strUser(user)
{
    // On failure m_bOk stays false and m_env stays empty.
    if (!QDir().mkpath(m_strHome))
        return;
    // Makes lftp stop at the first command that fails, so the failure shows in the exit code that
    // Run checks.
    QByteArray rc = "set cmd:fail-exit yes\n";
    // Each entry gets "set " in front: "ftp:ssl-allow no" becomes "set ftp:ssl-allow no".
    for (const QString& line : settings)
        rc += "set " + line.toUtf8() + '\n';
    m_bOk = WritePrivate(m_strRc, rc);
    // Named .netrc in the folder that HOME points to below, which is where lftp looks for it.
    if (m_bOk && !user.isEmpty())
        m_bOk = WritePrivate(QDir(m_strHome).filePath(QStringLiteral(".netrc")),
                             "machine 127.0.0.1 login " + user.toUtf8() + " password " +
                                 password.toUtf8() + '\n');
    // Nothing of the caller's environment: no proxy, no other home, no terminal.
    m_env.insert(QStringLiteral("HOME"), m_strHome);
    // A default QProcessEnvironment is empty, so these five variables are all lftp gets.
    m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_strHome + QStringLiteral("/.config"));
    m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_strHome + QStringLiteral("/.local/share"));
    m_env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    m_env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
}

double LftpPeer::Run(quint16 nPort, const QString& commands, const char* what) const
{
    // The account's name is no secret; with it in the address lftp takes the password from
    // the netrc file.
    const QString url = QStringLiteral("ftp://") +
                        (m_strUser.isEmpty() ? QString() : m_strUser + QLatin1Char('@')) +
                        QStringLiteral("127.0.0.1:") + QString::number(nPort);
    QProcess lftp;
    lftp.setProcessEnvironment(m_env);
    // lftp gets end of input at once instead of waiting for anything on stdin.
    lftp.setStandardInputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    // --norc skips the usual rc files and --rcfile loads this one; the appended "; quit" ends lftp
    // after the commands instead of leaving it at its prompt.
    lftp.start(QStringLiteral("lftp"),
               {QStringLiteral("--norc"), QStringLiteral("--rcfile"), m_strRc, QStringLiteral("-e"),
                commands + QStringLiteral("; quit"), url});
    const bool finished = lftp.waitForFinished(kTimeoutMs);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!finished) {
        lftp.kill();
        // Reaps the killed lftp so that no process outlives this call.
        lftp.waitForFinished();
    }
    if (!finished || lftp.exitStatus() != QProcess::NormalExit || lftp.exitCode() != 0) {
        std::fprintf(stderr, "%s: lftp failed with %d: %s\n", what, lftp.exitCode(),
                     lftp.readAllStandardError().trimmed().constData());
        return -1;
    }
    return ms;
}
