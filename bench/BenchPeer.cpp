/*
 * Runs curl as a timed child process against the local server and reports its time. The
 * constructor writes the credentials once into a netrc file, and every Run passes only that file's
 * path to curl. Run counts a timeout, a crash or a nonzero exit as a failure and returns -1, which
 * Median then drops. ProcessMiB reads the kernel's status file for this process.
 */
#include "BenchPeer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Ten minutes; a run that reaches it is killed and reported as failed.
constexpr int kTimeoutMs = 10 * 60 * 1000; // far beyond any run that works

} // namespace

BenchPeer::BenchPeer(const QString& folder, const QString& user, const QString& password)
    : m_strNetrc(QDir(folder).filePath(QStringLiteral("netrc")))
{
    QFile netrc(m_strNetrc);
    const QByteArray line =
        "machine 127.0.0.1 login " + user.toUtf8() + " password " + password.toUtf8() + '\n';
    // Each step runs only if the one before it succeeded, and a short write also fails, so Ok() is
    // true only when the whole line is in the file.
    m_bOk = netrc.open(QIODevice::WriteOnly) &&
            netrc.setPermissions(QFile::ReadOwner | QFile::WriteOwner) &&
            netrc.write(line) == line.size();
}

double BenchPeer::Run(const QStringList& arguments, const char* what) const
{
    QElapsedTimer timer;
    timer.start();
    QProcess curl;
    curl.start(QStringLiteral("curl"), QStringList{QStringLiteral("-s"), QStringLiteral("-S"),
                                                   QStringLiteral("--netrc-file"), m_strNetrc} +
                                           arguments);
    const bool finished = curl.waitForFinished(kTimeoutMs);
    // The figure is taken right after the wait, so the kill and reaping below never add to it;
    // nanoseconds divided by 1e6 keep fractions of a millisecond.
    const double ms = timer.nsecsElapsed() / 1e6;
    if (!finished) {
        curl.kill();
        // Reaps the killed curl before the QProcess goes out of scope.
        curl.waitForFinished();
    }
    if (!finished || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        std::fprintf(stderr, "%s: curl failed with %d: %s\n", what, curl.exitCode(),
                     curl.readAllStandardError().trimmed().constData());
        return -1;
    }
    return ms;
}

QString BenchPeer::FreshPassword()
{
    // A 64-bit random number in base 36 (digits 0-9 and a-z), at most 13 characters.
    return QString::number(QRandomGenerator::system()->generate64(), 36);
}

double BenchPeer::Median(std::vector<double> values)
{
    // A failed run (negative) has no time to count.
    std::erase_if(values, [](double value) { return value < 0; });
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    // With an even count this is the upper of the two middle values: {3, 5, 7, 9} gives 7, not 6.
    return values[values.size() / 2];
}

double BenchPeer::ProcessMiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}
