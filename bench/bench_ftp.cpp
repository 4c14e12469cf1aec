// Figures of the FTP library: listing a large folder against curl, the CPU a waiting client
// burns, and the listing parser's throughput.
#include "BenchPeer.h"
#include "PyFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpFileInfo.h"
#include "ftp/ListParser.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Total CPU time this process has used so far, in milliseconds: user plus system, each built from
// whole seconds and microseconds. For example, 1 s 250000 µs of user time and 0 s 500 µs of system
// time give 1250.5.
double CpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
}

// Builds one Unix long-listing line for entry i. About one entry in five is a directory of size
// 4096. The rest are files of 1 to 49,999,999 bytes, right-justified to ten columns. Then come a
// month, a day from 1 to 28, and a name. For example: "-rw-r--r--    1 owner    staff       123456
// Mar  7 09:05 file_3.dat".
QByteArray RealisticLine(QRandomGenerator& rng, int i)
{
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const bool dir = rng.bounded(5) == 0;
    QByteArray line = dir ? "drwxr-xr-x" : "-rw-r--r--";
    line += "    1 owner    staff   ";
    line += QByteArray::number(dir ? 4096 : rng.bounded(1, 50'000'000)).rightJustified(10, ' ');
    line += ' ';
    line += kMonths[rng.bounded(12)];
    line += ' ';
    line += QByteArray::number(rng.bounded(1, 29)).rightJustified(2, ' ');
    line += ' ';
    // Either HH:MM or a space and a year from 2000 to 2025, so both forms take five columns.
    if (rng.bounded(2))
        line += QByteArray::number(rng.bounded(24)).rightJustified(2, '0') + ':' +
                QByteArray::number(rng.bounded(60)).rightJustified(2, '0');
    else
        line += ' ' + QByteArray::number(rng.bounded(2000, 2026));
    // The index makes every name distinct. About one name in three holds spaces.
    line += " file_" + QByteArray::number(i) + (rng.bounded(3) == 0 ? " with spaces.txt" : ".dat");
    return line;
}

// The fixed seed gives the same 100,000 lines on every run. All lines are built before any timing,
// so only parsing is measured. Each of five rounds parses every line into one reused FtpFileInfo,
// using the same current time for all of them.
void ParseThroughput()
{
    QRandomGenerator rng(42);
    std::vector<QByteArray> lines;
    lines.reserve(100'000);
    for (int i = 0; i < 100'000; ++i)
        lines.push_back(RealisticLine(rng, i));
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    double best = 0;
    FtpFileInfo info;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (const QByteArray& line : lines)
            ListParser::ParseListLine(line, info, now);
        const double s = timer.nsecsElapsed() / 1e9;
        // Only the fastest round counts; 100,000 lines in 0.05 s gives 2,000,000 lines per second.
        best = std::max(best, lines.size() / s);
    }
    std::printf("parse_lines_per_s %.0f\n", best);
}

// The scripted server answers the login and SYST at once but holds the NOOP reply back for 3000.
// The CPU the client burns while blocked in SendRaw for that late reply is the figure. If the
// server cannot start, no figure is printed.
void WaitCpu()
{
    ScriptedFtpServer server;
    server.reply("220 Ready").expect("USER bench").reply("230 ok").expect("SYST");
    server.reply("215 UNIX").expect("NOOP").delay(3000).reply("200 late");
    if (!server.start())
        return;
    CFtpClient client;
    client.Login(QStringLiteral("127.0.0.1"), QByteArray("bench"), QByteArray(), server.port(),
                 true);
    const double before = CpuMs();
    const int code = client.SendRaw("NOOP");
    const double used = CpuMs() - before;
    // A reply other than 200 is reported, but the figure is still printed.
    if (code != 200)
        std::fprintf(stderr, "wait_cpu: unexpected reply %d\n", code);
    std::printf("wait_cpu_ms %.1f\n", used);
}

// Creates count empty files, entry_0.txt to entry_<count-1>.txt, making the folder first. Returns
// false at the first file that cannot be opened. Files that already exist are opened without
// truncation and left as they are.
bool MakeFiles(const QString& folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray base = QFile::encodeName(folder) + "/entry_";
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + QByteArray::number(i) + ".txt";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// Times five listings of the 100,000-file folder, each covering List and every NextEntry call,
// against curl listing the same folder. It prints the ratio of medians, ours over curl's, so a
// value below 1 means the client was faster.
void ListRatio()
{
    constexpr int kEntries = 100'000;
    QTemporaryDir root;
    if (!MakeFiles(root.filePath(QStringLiteral("folder")), kEntries)) {
        std::fprintf(stderr, "list: cannot create the folder\n");
        return;
    }
    const QString password = BenchPeer::FreshPassword();
    CPyFtpServer server;
    if (!server.Start(root.path(), QStringLiteral("bench"), password)) {
        std::fprintf(stderr, "list: %s\n", qPrintable(server.Error()));
        return;
    }
    const BenchPeer curl(root.path(), QStringLiteral("bench"), password);
    if (!curl.Ok())
        return;
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/folder/").arg(server.Port());

    CFtpClient client;
    client.SetTimeout(60000);
    if (!client.Login(QStringLiteral("127.0.0.1"), QByteArray("bench"), password.toUtf8(),
                      server.Port(), true)) {
        std::fprintf(stderr, "list: login failed\n");
        return;
    }
    // The verb comes from what the client chose at login, so curl is told to send that same
    // command.
    const char* const verb = client.UsesMlsd() ? "MLSD" : "LIST";
    std::vector<double> ours, curls;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        int count = 0;
        if (client.List(QByteArray("folder"))) {
            FtpFileInfo info;
            bool more = true;
            while (more) {
                more = client.NextEntry(info);
                ++count;
            }
        }
        ours.push_back(timer.nsecsElapsed() / 1e6);
        // A wrong count is only reported; the round's time is still kept.
        if (count != kEntries)
            std::fprintf(stderr, "list: got %d entries\n", count);

        // The same listing command on both sides, so that both ask the same work of the server.
        curls.push_back(curl.Run({QStringLiteral("-X"), QString::fromLatin1(verb),
                                  QStringLiteral("-o"), QStringLiteral("/dev/null"), url},
                                 "list"));
    }
    std::printf("list_100k_ratio %.3f\n", BenchPeer::Median(ours) / BenchPeer::Median(curls));
    std::fprintf(stderr, "list_100k: ours %.0f ms, curl %.0f ms (medians), both with %s\n",
                 BenchPeer::Median(ours), BenchPeer::Median(curls), verb);
}

} // namespace

// Line-buffered stdout makes each figure line reach a reader as soon as it is printed. The three
// figures run in order (parse, wait, list), and each prints its own line.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ParseThroughput();
    WaitCpu();
    ListRatio();
    return 0;
}
