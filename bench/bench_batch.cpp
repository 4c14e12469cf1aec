// Figures of the batch engine against lftp's mirror on the same server in the same run: a folder
// of 1,000 files of 4 KiB downloaded and uploaded (engine ÷ lftp time, medians of interleaved
// rounds), and the engine's peak memory while it downloads a tree of 100,000 small files in
// 1,000 folders (measured by a child process of this program, which runs only that batch).
//
// The server is vsftpd without TLS. pyftpdlib spends about half a millisecond of Python on each
// file, the same order as a client's whole cost per file: against it the engine and lftp took
// about as long as each other to download the 1,000 files, and both three to four times as long
// to upload them as against vsftpd, so its time hides the clients'. Environment variables:
// COPPICE_BENCH_BATCH_SERVER=pyftpd takes the figures against pyftpdlib all the same;
// COPPICE_BENCH_BATCH_ROUNDS and COPPICE_BENCH_BATCH_TREE_FILES change the number of rounds and
// the tree's size (for a by-hand check).
#include "BenchPeer.h"
#include "LftpPeer.h"
#include "PyFtpServer.h"
#include "VsftpdServer.h"
#include "engine/BatchDisplay.h"
#include "engine/BatchEngine.h"
#include "engine/TransferBatch.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFiles = 1000;
constexpr qint64 kFileSize = 4096;
constexpr int kTreeFolders = 1000;
constexpr int kTreeFileSize = 64;
constexpr int kTreeTimeoutMs = 60 * 60 * 1000;
const char* const kTreeChild = "--tree-child";

class WaitingDisplay : public CBatchDisplay
{
public:
    void SetStatus(TransferStatus, const QString&) override {}
    void ShowListing(int, int, const QString&) override {}
    void ShowProgress(const BatchProgress&) override {}
    Answer AskReplace(const QString&, bool) override { return Answer::Yes; }
    void BatchDone(const BatchSummary& summary) override
    {
        std::lock_guard lock(m_mutex);
        m_summary = summary;
        m_bDone = true;
        m_cv.notify_all();
    }
    BatchSummary Wait()
    {
        std::unique_lock lock(m_mutex);
        m_cv.wait(lock, [this] { return m_bDone; });
        return m_summary;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
    BatchSummary m_summary;
};

// The server the figures are taken on, and how both clients reach it.
struct Server
{
    quint16 nPort = 0;
    QString strUser; // empty: anonymous
    QString strPassword;
    QString strRoot;  // the served folder on this machine
    QString strShown; // the same folder as the server names it
    QByteArray RemoteDir() const { return strShown.isEmpty() ? "/" : strShown.toUtf8(); }
    QString Remote(const QString& name) const { return strShown + QLatin1Char('/') + name; }
};

TransferBatch MakeBatch(const Server& server)
{
    TransferBatch batch;
    batch.login.strHost = QStringLiteral("127.0.0.1");
    batch.login.nPort = server.nPort;
    batch.login.strUserName = server.strUser;
    batch.login.strPassword = server.strPassword;
    batch.login.bPassive = true;
    batch.bPromptReplace = false;
    batch.nConnectTimeoutMs = 10000;
    return batch;
}

void PrintFailure(const char* what, const TransferFailure& failure, const QString& name = {})
{
    std::fprintf(stderr, "%s: engine failed (kind %d) %s: %s\n", what,
                 static_cast<int>(failure.eError), qPrintable(name), qPrintable(failure.strDetail));
}

// Milliseconds for the batch, or -1 when anything in it failed.
double RunEngine(const TransferBatch& batch, const char* what)
{
    CBatchEngine engine(batch);
    WaitingDisplay display;
    QElapsedTimer timer;
    timer.start();
    if (!engine.Start(&display)) {
        std::fprintf(stderr, "%s: the engine did not start\n", what);
        return -1;
    }
    const BatchSummary summary = display.Wait();
    engine.Wait();
    const double ms = timer.nsecsElapsed() / 1e6;
    if (summary.failure.Failed() || summary.nFailed > 0 || summary.nSkipped > 0 ||
        summary.bCancelled) {
        PrintFailure(what, summary.failure);
        for (const BatchNote& note : summary.notes)
            PrintFailure(what, note.failure, note.strName);
        return -1;
    }
    return ms;
}

// Files of `size` bytes named f0.bin... in `folder`, made with as few calls as there can be.
bool MakeFiles(const QString& folder, int count, qint64 size)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray data(size, 'x');
    const QByteArray base = QFile::encodeName(folder) + "/f";
    for (int i = 0; i < count; ++i) {
        const QByteArray path = base + QByteArray::number(i) + ".bin";
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        if (fd < 0)
            return false;
        const bool ok = ::write(fd, data.constData(), data.size()) == data.size();
        ::close(fd);
        if (!ok)
            return false;
    }
    return true;
}

// The files under `folder` that have `size` bytes.
int CountFiles(const QString& folder, qint64 size)
{
    int count = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileInfo().size() == size)
            ++count;
    }
    return count;
}

void CheckCount(const char* what, const QString& folder, int expected, qint64 size)
{
    const int count = CountFiles(folder, size);
    if (count != expected)
        std::fprintf(stderr, "%s: %d whole files of %d arrived\n", what, count, expected);
}

double Ratio(const char* name, std::vector<double> ours, std::vector<double> lftps)
{
    const double engine = BenchPeer::Median(std::move(ours));
    const double lftp = BenchPeer::Median(std::move(lftps));
    std::printf("%s_engine_ms %.0f\n%s_lftp_ms %.0f\n", name, engine, name, lftp);
    return engine / lftp;
}

void Mget(const Server& server, const LftpPeer& lftp, const QString& local, int rounds)
{
    TransferBatch batch = MakeBatch(server);
    batch.baRemoteDir = server.RemoteDir();
    batch.remoteEntries = {BatchEntry{"mget", true, -1}};
    std::vector<double> ours, lftps;
    // Alternated, each going first every other round; every round into a new empty folder.
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool engine = (round + turn) % 2 == 0;
            QTemporaryDir into(local + QStringLiteral("/mget-XXXXXX"));
            const QString target = into.filePath(QStringLiteral("mget"));
            if (engine) {
                batch.strLocalDir = into.path();
                ours.push_back(RunEngine(batch, "mget"));
            } else {
                lftps.push_back(lftp.Run(server.nPort,
                                         QStringLiteral("mirror ") +
                                             server.Remote(QStringLiteral("mget")) +
                                             QLatin1Char(' ') + target,
                                         "mget"));
            }
            CheckCount(engine ? "mget engine" : "mget lftp", target, kFiles, kFileSize);
        }
    }
    const double ratio = Ratio("mget_1000", std::move(ours), std::move(lftps));
    std::printf("mget_1000_ratio %.3f\n", ratio);
}

void Mput(const Server& server, const LftpPeer& lftp, const QString& local, int rounds)
{
    const QString source = local + QStringLiteral("/mput");
    if (!MakeFiles(source, kFiles, kFileSize)) {
        std::fprintf(stderr, "mput: cannot make the files\n");
        return;
    }
    TransferBatch batch = MakeBatch(server);
    batch.bDownload = false;
    batch.localPaths = {source};
    std::vector<double> ours, lftps;
    for (int round = 0; round < rounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool engine = (round + turn) % 2 == 0;
            // A fresh remote folder each time; the uploaded one, "mput", is made in it.
            const QString folder = QStringLiteral("up%1-%2").arg(round).arg(turn);
            const QString onDisk = server.strRoot + QLatin1Char('/') + folder;
            if (!QDir().mkpath(onDisk))
                return;
            QFile::setPermissions(onDisk, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::WriteOther |
                                              QFile::ExeOther);
            if (engine) {
                batch.baRemoteDir = server.Remote(folder).toUtf8();
                ours.push_back(RunEngine(batch, "mput"));
            } else {
                lftps.push_back(lftp.Run(server.nPort,
                                         QStringLiteral("mirror -R ") + source + QLatin1Char(' ') +
                                             server.Remote(folder + QStringLiteral("/mput")),
                                         "mput"));
            }
            CheckCount(engine ? "mput engine" : "mput lftp", onDisk + QStringLiteral("/mput"),
                       kFiles, kFileSize);
            QDir(onDisk).removeRecursively();
        }
    }
    const double ratio = Ratio("mput_1000", std::move(ours), std::move(lftps));
    std::printf("mput_1000_ratio %.3f\n", ratio);
}

// In the child: one batch downloading the tree, then this process's peak memory. The server's
// address, account and the folders come on stdin, one a line, so no secret is in argv.
int TreeChild()
{
    QTextStream in(stdin);
    Server server;
    server.nPort = static_cast<quint16>(in.readLine().toUInt());
    server.strUser = in.readLine();
    server.strPassword = in.readLine();
    server.strShown = in.readLine();
    const QString local = in.readLine();
    TransferBatch batch = MakeBatch(server);
    batch.baRemoteDir = server.RemoteDir();
    batch.remoteEntries = {BatchEntry{"tree", true, -1}};
    batch.strLocalDir = local;
    const double ms = RunEngine(batch, "mget tree");
    std::printf("%.1f %.0f\n", BenchPeer::ProcessMiB("VmHWM"), ms);
    return ms < 0 ? 1 : 0;
}

void TreePeak(const Server& server, const QString& base)
{
    const int files = qEnvironmentVariableIntValue("COPPICE_BENCH_BATCH_TREE_FILES") > 0
                          ? qEnvironmentVariableIntValue("COPPICE_BENCH_BATCH_TREE_FILES")
                          : 100'000;
    const int folders = qMin(kTreeFolders, files);
    const QString tree = server.strRoot + QStringLiteral("/tree");
    for (int i = 0; i < folders; ++i) {
        const int count = files / folders + (i < files % folders ? 1 : 0);
        if (!MakeFiles(tree + QStringLiteral("/d%1").arg(i), count, kTreeFileSize)) {
            std::fprintf(stderr, "mget tree: cannot make the tree\n");
            return;
        }
    }
    QTemporaryDir local(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kTreeChild)});
    if (!child.waitForStarted()) {
        std::fprintf(stderr, "mget tree: the child did not start\n");
        return;
    }
    child.write(QString::number(server.nPort).toUtf8() + '\n' + server.strUser.toUtf8() + '\n' +
                server.strPassword.toUtf8() + '\n' + server.strShown.toUtf8() + '\n' +
                local.path().toUtf8() + '\n');
    child.closeWriteChannel();
    if (!child.waitForFinished(kTreeTimeoutMs)) {
        child.kill();
        child.waitForFinished();
    }
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    CheckCount("mget tree", local.path() + QStringLiteral("/tree"), files, kTreeFileSize);
    QDir(tree).removeRecursively();
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 ||
        figures.size() != 2) {
        std::fprintf(stderr, "mget tree: the child failed\n");
        return;
    }
    std::printf("mget_tree_peak_mib %s\n", figures[0].constData());
    std::printf("mget_tree_engine_ms %s\n", figures[1].constData());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], kTreeChild) == 0)
        return TreeChild();
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = qEnvironmentVariableIntValue("COPPICE_BENCH_BATCH_ROUNDS") > 0
                           ? qEnvironmentVariableIntValue("COPPICE_BENCH_BATCH_ROUNDS")
                           : 5;
    const bool bPyftpd = qEnvironmentVariable("COPPICE_BENCH_BATCH_SERVER") == u"pyftpd";

    // Memory-backed folders where there are some, so that the figures are not the disk's.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    QTemporaryDir root(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QTemporaryDir local(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QTemporaryDir peer; // lftp's home
    if (!root.isValid() || !local.isValid() || !peer.isValid())
        return 1;
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    if (!MakeFiles(root.filePath(QStringLiteral("mget")), kFiles, kFileSize)) {
        std::fprintf(stderr, "batch: cannot make the files\n");
        return 1;
    }

    Server server;
    server.strRoot = root.path();
    CPyFtpServer pyftpd;
    CVsftpdServer vsftpd;
    if (bPyftpd) {
        server.strUser = QStringLiteral("bench");
        server.strPassword = BenchPeer::FreshPassword();
        if (!pyftpd.Start(root.path(), server.strUser, server.strPassword)) {
            std::fprintf(stderr, "batch: %s\n", qPrintable(pyftpd.Error()));
            return 1;
        }
        server.nPort = pyftpd.Port();
        server.strShown = QString(); // the root is "/"
    } else {
        CVsftpdServer::Options plain;
        plain.bTls = false;
        plain.bLog = false; // a log line per command would be part of the figure
        if (!vsftpd.Start(root.path(), {}, {}, plain)) {
            std::fprintf(stderr, "batch: %s\n", qPrintable(vsftpd.Error()));
            return 1;
        }
        server.nPort = vsftpd.Port();
        server.strShown = root.path();
    }
    std::fprintf(stderr, "batch: on %s, %d rounds\n", bPyftpd ? "pyftpdlib" : "vsftpd", rounds);
    // A plain server: no TLS asked for, so no certificate to check.
    const LftpPeer lftp(peer.path(), server.strUser, server.strPassword,
                        {QStringLiteral("ftp:ssl-allow no")});
    if (!lftp.Ok())
        return 1;

    Mget(server, lftp, local.path(), rounds);
    Mput(server, lftp, local.path(), rounds);
    TreePeak(server, base);
    return 0;
}
