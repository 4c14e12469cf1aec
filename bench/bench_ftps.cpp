// Figures over FTP over TLS against curl's command line with --ssl-reqd, both on the same vsftpd
// (TLS required, data connections required to resume the control connection's session) in the
// same run: 1 GiB download and upload throughput, and listing a 100,000-entry folder. Both
// sides trust the server's self-signed certificate the same way: by its pinned public key.
// COPPICE_BENCH_TRANSFER_MIB and COPPICE_BENCH_TRANSFER_ROUNDS change the file size and the
// number of rounds.
#include "BenchPeer.h"
#include "TestCertificate.h"
#include "VsftpdServer.h"
#include "engine/TransferDisplay.h"
#include "engine/TransferEngine.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpEventSink.h"
#include "ftp/PeerCertificate.h"
#include "transfer/TransferText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <condition_variable>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

// A display that ignores progress, answers every replace question with yes, and lets the bench
// thread block until the engine reports the end.
class WaitingDisplay : public CTransferDisplay
{
public:
    void SetStatus(TransferStatus, const QString&) override {}
    void StartAnimation() override {}
    void ShowPercent(int) override {}
    void ShowSpeed(double) override {}
    void ShowTimeLeft(qint64, qint64, qint64) override {}
    bool AskReplace(Replace) override { return true; }
    // Failure and error text are stored under the mutex before m_bDone is set and waiters are
    // woken. So once Wait returns, the two public fields hold this transfer's outcome.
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
        // The predicate form returns at once if TransferDone has already run, and it also rides
        // out spurious wakeups.
        m_cv.wait(lock, [this] { return m_bDone; });
    }

    bool m_bFailed = false;
    QString m_strError;

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bDone = false;
};

// What every run shares: the vsftpd port, the absolute path of the folder the server serves, and
// the public-key pin of the server's certificate.
struct Setup
{
    quint16 nPort = 0;
    QString strRoot;
    QByteArray baPin;
};

// Seconds for one transfer by the engine; negative on failure.
double RunEngine(const Setup& setup, bool bDownload, const QString& strLocal)
{
    // The request requires TLS and pins the server's key. The remote path is absolute: the served
    // folder's path plus /big.bin for a download or /up.bin for an upload, e.g.
    // /dev/shm/coppice-bench-ab12cd/big.bin.
    TransferRequest request;
    request.bDownload = bDownload;
    request.login.strHost = QStringLiteral("127.0.0.1");
    request.login.nPort = setup.nPort;
    request.login.bPassive = true;
    request.login.eSecurity = FtpSecurity::RequireTls;
    request.login.baPinnedKey = setup.baPin;
    request.baRemotePath = setup.strRoot.toUtf8() + (bDownload ? "/big.bin" : "/up.bin");
    request.strLocalPath = strLocal;
    // No replace prompt is asked, so an existing local file does not stop the run.
    request.bPromptReplace = false;
    CTransferEngine engine(request);
    WaitingDisplay display;
    QElapsedTimer timer;
    // Timing starts before Start, so connecting, logging in and the TLS handshakes count. It ends
    // only after both the display's Wait and engine.Wait have returned.
    timer.start();
    if (!engine.Start(&display))
        return -1;
    display.Wait();
    engine.Wait();
    const double s = timer.nsecsElapsed() / 1e9;
    // A failed transfer prints the display's error text and returns -1 instead of its time.
    if (display.m_bFailed) {
        std::fprintf(stderr, "ftps: engine failed: %s\n", qPrintable(display.m_strError));
        return -1;
    }
    std::fprintf(stderr, "ftps: engine %s %.2f s\n", bDownload ? "download" : "upload", s);
    return s;
}

// curl options shared by transfers and listings. --ssl-reqd refuses to go on without TLS, and -k
// turns off the usual certificate chain check. --pinnedpubkey then makes the engine's own pin the
// check that remains.
QStringList CurlTls(const Setup& setup)
{
    return {QStringLiteral("--ssl-reqd"), QStringLiteral("-k"), QStringLiteral("--pinnedpubkey"),
            QString::fromLatin1(setup.baPin)};
}

double RunCurl(const BenchPeer& curl, const Setup& setup, bool bDownload, const QString& strLocal)
{
    const QString url = QStringLiteral("ftp://127.0.0.1:") + QString::number(setup.nPort) +
                        QStringLiteral("/%2F") + setup.strRoot.mid(1) +
                        (bDownload ? QStringLiteral("/big.bin") : QStringLiteral("/up.bin"));
    // -o writes the download to strLocal, and -T uploads strLocal to the URL. curl.Run returns
    // milliseconds, negative on failure, which become seconds here or -1.
    const double ms = curl.Run(
        CurlTls(setup) +
            QStringList{bDownload ? QStringLiteral("-o") : QStringLiteral("-T"), strLocal, url},
        "ftps");
    if (ms < 0)
        return -1;
    std::fprintf(stderr, "ftps: curl %s %.2f s\n", bDownload ? "download" : "upload", ms / 1000);
    return ms / 1000;
}

// Creates count empty files, entry_0.txt onward, making the folder first. Returns false at the
// first file that cannot be opened; files that already exist are not truncated.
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

// Makes the 100,000-file folder inside the served root and logs the client in anonymously over
// required TLS. It then times five listings (List plus every NextEntry call) against curl's
// listing with the same TLS options. It prints median ours over median curl's, so a value below 1
// means the client was faster.
void ListRatio(const Setup& setup, const BenchPeer& curl, const QString& certFile)
{
    constexpr int kEntries = 100'000;
    const QString folder = setup.strRoot + QStringLiteral("/folder");
    if (!MakeFiles(folder, kEntries)) {
        std::fprintf(stderr, "ftps list: cannot create the folder\n");
        return;
    }
    QFile cert(certFile);
    // If the certificate file cannot be read, the trusted certificate is built from empty data.
    const QSslCertificate trusted(cert.open(QIODevice::ReadOnly) ? cert.readAll() : QByteArray());
    // The user trusted exactly this certificate.
    class Sink : public CFtpEventSink
    {
    public:
        explicit Sink(QSslCertificate c) : m_cert(std::move(c)) {}
        // The peer is accepted only when its leaf certificate equals the one loaded from the file.
        bool OnCertificate(const CPeerCertificate& peer) override { return peer.Leaf() == m_cert; }
        QSslCertificate m_cert;
    } sink(trusted);
    CFtpClient client;
    client.SetTimeout(60000);
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    // The anonymous account is logged into with no password at all.
    if (!client.Login(QStringLiteral("127.0.0.1"), QByteArray("anonymous"), std::nullopt,
                      setup.nPort, true)) {
        std::fprintf(stderr, "ftps list: login failed\n");
        return;
    }
    client.SetEventSink(nullptr); // the listing's lines are not the figure
    // Built as in RunCurl, with a trailing slash so curl takes the URL as a folder and lists it.
    const QString url = QStringLiteral("ftp://127.0.0.1:") + QString::number(setup.nPort) +
                        QStringLiteral("/%2F") + folder.mid(1) + QLatin1Char('/');
    std::vector<double> ours, curls;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        int count = 0;
        if (client.List(folder.toUtf8())) {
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
            std::fprintf(stderr, "ftps list: got %d entries\n", count);
        curls.push_back(curl.Run(
            CurlTls(setup) + QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"), url},
            "ftps list"));
    }
    std::printf("ftps_list_100k_ratio %.3f\n", BenchPeer::Median(ours) / BenchPeer::Median(curls));
    std::fprintf(stderr, "ftps_list_100k: ours %.0f ms, curl %.0f ms (medians)\n",
                 BenchPeer::Median(ours), BenchPeer::Median(curls));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // A positive COPPICE_BENCH_TRANSFER_MIB sets the size; zero, negative or unparsable values
    // fall back to 1024.
    const qint64 nMiB = qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_MIB") > 0
                            ? qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_MIB")
                            : 1024;
    // 1024 MiB gives 1,073,741,824 bytes.
    const qint64 nBytes = nMiB * 1048576;
    // Rounds follow the same rule: a positive value is used, anything else gives 5.
    const int kRounds = qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_ROUNDS") > 0
                            ? qEnvironmentVariableIntValue("COPPICE_BENCH_TRANSFER_ROUNDS")
                            : 5;
    // /dev/shm is used when it is writable, so both the server's and the local files live in
    // memory.
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                             ? QStringLiteral("/dev/shm")
                             : QDir::tempPath();
    QTemporaryDir root(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QTemporaryDir local(base + QStringLiteral("/coppice-bench-XXXXXX"));
    QTemporaryDir certDir;
    // Grants read, write and enter rights to others as well as the owner on the served root, where
    // the uploads create up.bin.
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    // Both files get their full size from resize, with no data written: big.bin in the served root
    // and the local upload source.
    for (const QString& path : {root.filePath(QStringLiteral("big.bin")),
                                local.filePath(QStringLiteral("up-source.bin"))}) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(nBytes)) {
            std::fprintf(stderr, "ftps: cannot make %s\n", qPrintable(path));
            return 1;
        }
    }
    CTestCertificate cert;
    if (!cert.Make(certDir.path())) {
        std::fprintf(stderr, "ftps: %s\n", qPrintable(cert.Error()));
        return 1;
    }
    CVsftpdServer server;
    if (!server.Start(root.path(), cert.CertFile(), cert.KeyFile(), {})) {
        std::fprintf(stderr, "ftps: %s\n", qPrintable(server.Error()));
        return 1;
    }
    Setup setup;
    setup.nPort = server.Port();
    setup.strRoot = root.path();
    QFile certFile(cert.CertFile());
    // The pin comes from the same certificate file the server is started with, so both sides check
    // the key vsftpd presents.
    setup.baPin = CPeerCertificate::PublicKeyPin(
        QSslCertificate(certFile.open(QIODevice::ReadOnly) ? certFile.readAll() : QByteArray()));
    // vsftpd's anonymous account; curl logs in as it without a netrc entry.
    const BenchPeer curl(local.path(), QStringLiteral("anonymous"), QStringLiteral("bench@"));
    if (!curl.Ok())
        return 1;

    const QString target = local.filePath(QStringLiteral("down.bin"));
    std::vector<double> ours, curls;
    // Engine and curl alternate: the engine goes first when round is even and curl when it is odd,
    // so neither side always runs second.
    for (int round = 0; round < kRounds; ++round) {
        for (int turn = 0; turn < 2; ++turn) {
            // The target is removed before each run, so the size check below sees only that run's
            // download.
            QFile::remove(target);
            if ((round + turn) % 2 == 0)
                ours.push_back(RunEngine(setup, true, target));
            else
                curls.push_back(RunCurl(curl, setup, true, target));
            if (QFileInfo(target).size() != nBytes)
                std::fprintf(stderr, "ftps: downloaded %lld bytes of %lld\n",
                             static_cast<long long>(QFileInfo(target).size()),
                             static_cast<long long>(nBytes));
        }
    }
    QFile::remove(target);
    // Curl's median seconds over the engine's, so here a value above 1 means the engine was
    // faster, the reverse of the listing ratio.
    std::printf("ftps_download_1g_ratio %.3f\n",
                BenchPeer::Median(curls) / BenchPeer::Median(ours));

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
    std::printf("ftps_upload_1g_ratio %.3f\n", BenchPeer::Median(curls) / BenchPeer::Median(ours));

    // The listing runs last, after the transfer files have been removed.
    ListRatio(setup, curl, cert.CertFile());
    return 0;
}
