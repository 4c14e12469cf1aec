// Figures of the transfer engine: 1 GiB download and upload throughput against curl's command
// line tool on the same pyftpdlib server, the engine's peak memory during the download, and a
// 64 KiB download, where time spent waiting between the steps shows.
// COPPICE_BENCH_TRANSFER_MIB and COPPICE_BENCH_TRANSFER_ROUNDS change the file size and the
// number of rounds (for a by-hand check of large files).
#include "BenchPeer.h"
#include "PyFtpServer.h"
#include "engine/TransferDisplay.h"
#include "engine/TransferEngine.h"
#include "transfer/TransferText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sys/resource.h>
#include <vector>

namespace {

// The highest resident memory this process has reached over its whole life, with ru_maxrss turned
// into MiB.
double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // KiB on Linux
}

// A display that keeps the last percent and the last done-byte count from ShowTimeLeft, for the
// engine's log line. Everything else it ignores, and it answers every replace question with yes.
class WaitingDisplay : public CTransferDisplay
{
public:
    void SetStatus(TransferStatus, const QString&) override {}
    void StartAnimation() override {}
    void ShowPercent(int nPercent) override { m_nPercent = nPercent; }
    void ShowSpeed(double) override {}
    void ShowTimeLeft(qint64, qint64 nBytesDone, qint64) override { m_nTimeLeftDone = nBytesDone; }
    bool AskReplace(Replace) override { return true; }
    // The outcome is stored under the mutex before m_bDone is set and Wait is woken. So once Wait
    // returns, m_bFailed and m_strError hold this transfer's result.
    void TransferDone(const TransferFailure& failure) override
    {
        std::lock_guard lock(m_mutex);
        m_bFailed = failure.Failed();
        m_strError = TransferText::ErrorText(failure);
        m_bDone = true;
        m_cv.notify_all();
    }
    void Wait()
    {
        std::unique_lock lock(m_mutex);
        // The predicate form returns at once if TransferDone has already run.
        m_cv.wait(lock, [this] { return m_bDone; });
    }

    int m_nPercent = 0;
    qint64 m_nTimeLeftDone = 0;
    bool m_bFailed = false;
    QString m_strError;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
};

// nPort has no initializer and is set only after the server starts. baDownload switches to
// small.bin for the last phase.
struct Setup
{
    quint16 nPort;
    QString strPassword;
    QByteArray baDownload = "big.bin"; // the remote file a download takes
};

// Seconds for one transfer by the engine; negative on failure.
double RunEngine(const Setup& setup, bool bDownload, const QString& strLocal)
{
    // A plain passive login as bench with the fresh password. The remote path is "/" plus
    // baDownload, e.g. /big.bin, or /up.bin for an upload.
    TransferRequest request;
    request.bDownload = bDownload;
    request.login.strHost = QStringLiteral("127.0.0.1");
    request.login.nPort = setup.nPort;
    request.login.strUserName = QStringLiteral("bench");
    request.login.strPassword = setup.strPassword;
    request.login.bPassive = true;
    request.baRemotePath = bDownload ? "/" + setup.baDownload : QByteArray("/up.bin");
    request.strLocalPath = strLocal;
    CTransferEngine engine(request);
    WaitingDisplay display;
    QElapsedTimer timer;
    // Timing spans Start through both waits, so the login counts toward the figure.
    timer.start();
    if (!engine.Start(&display))
        return -1;
    display.Wait();
    engine.Wait();
    const double s = timer.nsecsElapsed() / 1e9;
    if (display.m_bFailed) {
        std::fprintf(stderr, "transfer: engine failed: %s\n", qPrintable(display.m_strError));
        return -1;
    }
    // The last percent and done-byte count the display saw are logged next to the time.
    std::fprintf(stderr, "transfer: engine %s %.2f s, last percent %d, last time-left count %lld\n",
                 bDownload ? "download" : "upload", s, display.m_nPercent,
                 static_cast<long long>(display.m_nTimeLeftDone));
    return s;
}

double RunCurl(const BenchPeer& curl, const Setup& setup, bool bDownload, const QString& strLocal)
{
    const QString url =
        QStringLiteral("ftp://127.0.0.1:") + QString::number(setup.nPort) + QStringLiteral("/%2F") +
        (bDownload ? QString::fromLatin1(setup.baDownload) : QStringLiteral("up.bin"));
    // -o downloads to strLocal, and -T uploads it. curl.Run's milliseconds, negative on failure,
    // become seconds or -1.
    const double ms = curl.Run(
        {bDownload ? QStringLiteral("-o") : QStringLiteral("-T"), strLocal, url}, "transfer");
    if (ms < 0)
        return -1;
    const double s = ms / 1000;
    std::fprintf(stderr, "transfer: curl %s %.2f s\n", bDownload ? "download" : "upload", s);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A positive COPPICE_BENCH_TRANSFER_MIB sets the size; anything else gives 1024.
    const qint64 nMiB = qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_MIB") > 0
                            ? qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_MIB")
                            : 1024;
    // 1024 MiB gives 1,073,741,824 bytes.
    const qint64 nBytes = nMiB * 1048576;
    // A positive COPPICE_BENCH_TRANSFER_ROUNDS sets the rounds; anything else gives 5.
    const int kRounds = qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_ROUNDS") > 0
                            ? qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_ROUNDS")
                            : 5;

    // Memory-backed folders where there are some, so that the figures are not the disk's.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    // root is what the server serves, and local holds the downloads and the upload source, so each
    // side's files have their own folder.
    QTemporaryDir root(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QTemporaryDir local(base + QStringLiteral("/coppice-bench-XXXXXX"));
    // Sparse files: made at once, read at memory speed.
    for (const QString& path : {root.filePath(QStringLiteral("big.bin")),
                                local.filePath(QStringLiteral("up-source.bin"))}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(nBytes)) {
            std::fprintf(stderr, "transfer: cannot make %s\n", qPrintable(path));
            return 1;
        }
    }
    Setup setup;
    setup.strPassword = BenchPeer::FreshPassword();
    // The curl peer gets the same fresh password the server is started with below.
    const BenchPeer curl(local.path(), QStringLiteral("bench"), setup.strPassword);
    if (!curl.Ok())
        return 1;
    CPyFtpServer server;
    if (!server.Start(root.path(), QStringLiteral("bench"), setup.strPassword)) {
        std::fprintf(stderr, "transfer: %s\n", qPrintable(server.Error()));
        return 1;
    }
    // The port is known only after Start.
    setup.nPort = server.Port();

    const QString target = local.filePath(QStringLiteral("down.bin"));
    std::vector<double> ours, curls;
    // Alternated, each going first every other round.
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // The target is removed before each run, so the size check sees only that run's
            // download, whether by the engine or by curl.
            QFile::remove(target);
            if ((round + turn) % 2 == 0)
                ours.push_back(RunEngine(setup, true, target));
            else
                curls.push_back(RunCurl(curl, setup, true, target));
            if (QFileInfo(target).size() != nBytes)
                std::fprintf(stderr, "transfer: downloaded %lld bytes of %lld\n",
                             static_cast<long long>(QFileInfo(target).size()),
                             static_cast<long long>(nBytes));
        }
    }
    QFile::remove(target);
    const double peak = PeakMiB(); // nothing before the downloads held much memory
    // Curl's median seconds over the engine's: a value above 1 means the engine was faster.
    std::printf("download_1g_ratio %.3f\n", BenchPeer::Median(curls) / BenchPeer::Median(ours));
    std::printf("download_1g_peak_mib %.1f\n", peak);

    const QString source = local.filePath(QStringLiteral("up-source.bin"));
    ours.clear();
    curls.clear();
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // up.bin is removed before each upload, so every upload creates the remote file
            // afresh.
            QFile::remove(root.filePath(QStringLiteral("up.bin")));
            if ((round + turn) % 2 == 0)
                ours.push_back(RunEngine(setup, false, source));
            else
                curls.push_back(RunCurl(curl, setup, false, source));
        }
    }
    QFile::remove(root.filePath(QStringLiteral("up.bin")));
    std::printf("upload_1g_ratio %.3f\n", BenchPeer::Median(curls) / BenchPeer::Median(ours));

    // A small file, where waits between the steps show rather than throughput; curl's figure
    // includes starting the program.
    {
        // A 65,536-byte file made by resize; if it cannot be made, the program exits with 1.
        QFile small(root.filePath(QStringLiteral("small.bin")));
        if (!small.open(QIODevice::WriteOnly) || !small.resize(65536))
            return 1;
    }
    setup.baDownload = "small.bin";
    ours.clear();
    curls.clear();
    // Fifteen rounds of engine then curl, not alternated, each run starting without the target
    // file.
    for (int round = 0; round < 15; ++round) {
        QFile::remove(target);
        ours.push_back(RunEngine(setup, true, target));
        QFile::remove(target);
        curls.push_back(RunCurl(curl, setup, true, target));
    }
    // As above, curl's median over the engine's, so a value above 1 means the engine was faster.
    std::printf("download_small_ratio %.3f\n", BenchPeer::Median(curls) / BenchPeer::Median(ours));
    return 0;
}
