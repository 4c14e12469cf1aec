// The transfer engine end to end against a real FTP server (pyftpdlib) on loopback.
#include "PyFtpServer.h"
#include "RecordingDisplay.h"
#include "RecordingProxy.h"
#include "TransferFixture.h"
#include "engine/TransferEngine.h"
#include "res/StringTable.h"
#include "transfer/TransferText.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

using namespace TransferFixture;
using Replace = CTransferDisplay::Replace;

namespace {

// Comparing hex digests keeps a failure message short instead of printing megabytes of data.
QByteArray Hash(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// What an upload left in a remote folder under a temporary name.
QStringList TempFiles(const QString& dir)
{
    // Every temporary upload name contains ".coppice-", so any match here is a leftover.
    return names(dir).filter(QStringLiteral(".coppice-"));
}

} // namespace

// init and cleanup run around every data row, so each row has a fresh server root, local folder
// and server.
class TestTransferEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void missingRemoteFile();
    void replaceQuestion_data();
    void replaceQuestion();
    void resume_data();
    void resume();
    void rateLimit_data();
    void rateLimit();
    void cancel_data();
    void cancel();
    void serverKilledMidTransfer_data();
    void serverKilledMidTransfer();
    void diskFull_data();
    void diskFull();
    void throughProxy_data();
    void throughProxy();

private:
    QString Remote(const QByteArray& name) const;
    // Every local file lives in the per-test temporary folder.
    QString Local(const QString& name) const { return m_pLocal->filePath(name); }

    // Served root; its files are the server's files, read and written directly by the tests.
    QTemporaryDir* m_pRoot = nullptr;
    QTemporaryDir* m_pLocal = nullptr;
    CPyFtpServer* m_pServer = nullptr;
};

QString TestTransferEngine::Remote(const QByteArray& name) const
{
    // Decodes the UTF-8 name and joins it to the root, so names may include subfolders and
    // non-ASCII text.
    return m_pRoot->path() + u'/' + QString::fromUtf8(name);
}

void TestTransferEngine::init()
{
    m_pRoot = new QTemporaryDir;
    m_pLocal = new QTemporaryDir;
    QVERIFY(m_pRoot->isValid() && m_pLocal->isValid());
    // The subfolder rows need this folder to exist already, since an upload is not expected to
    // create it.
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("sub dir/inner")));
    m_pServer = new CPyFtpServer;
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
}

void TestTransferEngine::cleanup()
{
    delete m_pServer;
    delete m_pLocal;
    delete m_pRoot;
}

void TestTransferEngine::roundTrip_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QByteArray>("name"); // under the server's root
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("binary");
    // 3 * 1048576 + 12345 = 3158073 bytes.
    const qint64 big = 3 * 1048576 + 12345; // several of libcurl's blocks and a part
    const QString ip = QStringLiteral("127.0.0.1");
    QTest::newRow("download, passive") << true << true << QByteArray("a.bin") << big << ip << true;
    QTest::newRow("download, active") << true << false << QByteArray("a.bin") << big << ip << true;
    QTest::newRow("upload, passive") << false << true << QByteArray("a.bin") << big << ip << true;
    QTest::newRow("upload, active") << false << false << QByteArray("a.bin") << big << ip << true;
    QTest::newRow("empty download")
        << true << true << QByteArray("empty") << qint64(0) << ip << true;
    QTest::newRow("empty upload") << false << true << QByteArray("empty") << qint64(0) << ip
                                  << true;
    QTest::newRow("non-ASCII name, download")
        << true << true << QByteArray("檔案 測試.bin") << qint64(5000) << ip << true;
    QTest::newRow("non-ASCII name, upload")
        << false << false << QByteArray("檔案 測試.bin") << qint64(5000) << ip << true;
    QTest::newRow("spaces and percent")
        << true << true << QByteArray(" a  b %20.txt") << qint64(7) << ip << true;
    QTest::newRow("subfolder, download")
        << true << true << QByteArray("sub dir/inner/f.bin") << qint64(70000) << ip << true;
    QTest::newRow("subfolder, upload")
        << false << true << QByteArray("sub dir/inner/f.bin") << qint64(70000) << ip << true;
    QTest::newRow("host name, download") << true << true << QByteArray("n.bin") << qint64(70000)
                                         << QStringLiteral("localhost") << true;
    QTest::newRow("ASCII text, download")
        << true << true << QByteArray("t.txt") << qint64(5000) << ip << false;
    QTest::newRow("ASCII text, upload")
        << false << true << QByteArray("t.txt") << qint64(5000) << ip << false;
}

void TestTransferEngine::roundTrip()
{
    QFETCH(bool, download);
    QFETCH(bool, passive);
    QFETCH(QByteArray, name);
    QFETCH(qint64, size);
    QFETCH(QString, host);
    QFETCH(bool, binary);
    QByteArray content = RandomBytes(size);
    // The text rows replace the random bytes with lowercase letters and a '\n' at every 60th
    // position (i = 59, 119, ...), and the hash check then requires them to arrive unchanged.
    if (!binary) {
        for (qint64 i = 0; i < size; ++i)
            content[i] = i % 60 == 59 ? '\n' : char('a' + quint8(content[i]) % 26);
    }
    const QString localPath = Local(QStringLiteral("local.bin"));
    QVERIFY(writeFile(download ? Remote(name) : localPath, content));

    // The remote path gets a leading '/', so the name is resolved from the server's root.
    TransferRequest request =
        LoopbackRequest(m_pServer->Port(), download, '/' + name, localPath, passive);
    request.login.strHost = host;
    request.bBinary = binary;
    CTransferEngine engine(request);
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QCOMPARE(display.Error(), QString());
    QVERIFY(!display.Failed());
    QCOMPARE(display.DoneCount(), 1);
    // After the run the file matches the source byte for byte.
    QCOMPARE(Hash(readFile(download ? localPath : Remote(name))), Hash(content));
    // The local folder holds only the target, with no partial or temporary file beside it.
    QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("local.bin")});
    // No temporary upload name is left in the folder the target lives in, including subfolders.
    QCOMPARE(TempFiles(QFileInfo(Remote(name)).path()), QStringList());
    QList<int> ids = display.StatusIds();
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end()); // one per address tried
    const QList<int> expected{
        IDS_STATUS_RESOLVING,  IDS_STATUS_RESOLVED,
        IDS_STATUS_CONNECTING, IDS_STATUS_CONNECTED,
        IDS_STATUS_FILE_INFO,  download ? IDS_STATUS_DOWNLOADING : IDS_STATUS_UPLOADING};
    // Statuses run from resolving the host to the data phase, in this order, and nothing else
    // appears.
    QCOMPARE(ids, expected);
    // The first status carries the host as given, such as "localhost", while every connected
    // status names the numeric address.
    QCOMPARE(display.Statuses().first().second, host);
    for (const auto& [id, text] : display.Statuses()) {
        if (id == IDS_STATUS_CONNECTED)
            QCOMPARE(text, QStringLiteral("127.0.0.1"));
    }
    QVERIFY(display.Animated());
    const QList<int> percents = display.Percents();
    // An empty file reports no percentage; otherwise percentages never fall and the last is 100.
    if (size == 0) {
        QVERIFY(percents.isEmpty());
    } else {
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
        QVERIFY(std::is_sorted(percents.begin(), percents.end()));
    }
}

void TestTransferEngine::missingRemoteFile()
{
    const QString localPath = Local(QStringLiteral("keep.txt"));
    QVERIFY(writeFile(localPath, "precious"));
    CTransferEngine engine(LoopbackRequest(m_pServer->Port(), true, "/no such file", localPath));
    // The replace question comes up for the existing local file and is answered yes, so the
    // failure comes from the server.
    RecordingDisplay display; // answers yes to replacing the local file
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    const QString error = display.Error();
    // The error is the open-remote prefix, a line break, then the server's 550 reply.
    QVERIFY2(error.startsWith(Prefix(IDS_ERR_OPEN_REMOTE) + QStringLiteral("\n550 ")),
             qPrintable(error));
    QCOMPARE(engine.Failure().eError, TransferError::OpenRemote);
    QCOMPARE(TransferText::ErrorText(engine.Failure()), error);
    // A failed download leaves the existing file as it was and adds nothing next to it.
    QCOMPARE(readFile(localPath), QByteArray("precious"));
    QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("keep.txt")});
    QVERIFY(!display.StatusIds().contains(IDS_STATUS_DOWNLOADING));
}

void TestTransferEngine::replaceQuestion_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("answer");
    QTest::newRow("local target, yes") << true << true;
    QTest::newRow("local target, no") << true << false;
    QTest::newRow("remote name, yes") << false << true;
    QTest::newRow("remote name, no") << false << false;
}

void TestTransferEngine::replaceQuestion()
{
    QFETCH(bool, download);
    QFETCH(bool, answer);
    const QString localPath = Local(QStringLiteral("t.bin"));
    const QString remotePath = Remote("t.bin");
    const QByteArray fresh = RandomBytes(20000);
    QVERIFY(writeFile(download ? remotePath : localPath, fresh));
    QVERIFY(writeFile(download ? localPath : remotePath, "old content"));

    CTransferEngine engine(LoopbackRequest(m_pServer->Port(), download, "/t.bin", localPath));
    RecordingDisplay display;
    // One answer serves both questions; only the one for the transfer's direction should be asked.
    display.m_bAnswerLocal = answer;
    display.m_bAnswerRemote = answer;
    QVERIFY(RunToEnd(engine, display));

    // Exactly one question, of the kind that matches the direction.
    QCOMPARE(display.Questions(),
             QList<Replace>{download ? Replace::LocalFile : Replace::RemoteFile});
    const QString target = download ? localPath : remotePath;
    if (answer) {
        QVERIFY(!display.Failed());
        QCOMPARE(readFile(target), fresh);
    } else {
        // Declined: ends as failed without a message, the file as it was.
        QVERIFY(display.Failed());
        QCOMPARE(display.Error(), QString());
        QCOMPARE(readFile(target), QByteArray("old content"));
        // A declined download asks before anything goes on the wire.
        if (download)
            QVERIFY(display.StatusIds().isEmpty());
    }
    // Neither answer leaves extra local files or temporary remote names.
    QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("t.bin")});
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
}

void TestTransferEngine::resume_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download continues the local file") << true;
    QTest::newRow("upload continues the remote file") << false;
}

void TestTransferEngine::resume()
{
    QFETCH(bool, download);
    const QByteArray content = RandomBytes(1000000);
    // 400000 of 1000000 bytes are already in place, so the first percentage is at least 40.
    const qint64 offset = 400000;
    const QString localPath = Local(QStringLiteral("r.bin"));
    const QString remotePath = Remote("r.bin");
    QVERIFY(writeFile(download ? remotePath : localPath, content));
    // The partial side; for a download, bytes past the offset are cut first.
    QVERIFY(
        writeFile(download ? localPath : remotePath,
                  download ? content.left(offset) + "junk past the offset" : content.left(offset)));

    TransferRequest request = LoopbackRequest(m_pServer->Port(), download, "/r.bin", localPath);
    request.nResumeOffset = offset;
    // No replace question: continuing an existing file must not ask.
    request.bPromptReplace = false;
    CTransferEngine engine(request);
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QCOMPARE(display.Error(), QString());
    QCOMPARE(Hash(readFile(download ? localPath : remotePath)), Hash(content));
    // The part already there counts: the percentage starts near 40 and ends at 100.
    const QList<int> percents = display.Percents();
    QVERIFY(!percents.isEmpty());
    QVERIFY2(percents.first() >= 40, qPrintable(QString::number(percents.first())));
    QCOMPARE(percents.last(), 100);
}

void TestTransferEngine::rateLimit_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestTransferEngine::rateLimit()
{
    // 4 MiB at 4000 bytes per millisecond: about a second, evenly, not in a burst.
    QFETCH(bool, download);
    const QByteArray content = RandomBytes(4 * 1048576);
    const QString localPath = Local(QStringLiteral("slow.bin"));
    QVERIFY(writeFile(download ? Remote("slow.bin") : localPath, content));
    TransferRequest request = LoopbackRequest(m_pServer->Port(), download, "/slow.bin", localPath);
    // 4 * 1048576 = 4194304 bytes at 4000 bytes per millisecond comes to about 1049 ms, so the
    // half should pass near 524 ms.
    request.dMaxRate = 4000.0;
    CTransferEngine engine(request);
    RecordingDisplay display;
    QElapsedTimer timer;
    QList<qint64> halfway; // when the percentage passed 50
    // Records only the first time the percentage reaches 50.
    display.m_fnOnPercent = [&](int percent) {
        if (percent >= 50 && halfway.isEmpty())
            halfway.append(timer.elapsed());
    };
    timer.start();
    QVERIFY(RunToEnd(engine, display));
    const qint64 total = timer.elapsed();

    QCOMPARE(display.Error(), QString());
    QCOMPARE(Hash(readFile(download ? localPath : Remote("slow.bin"))), Hash(content));
    // At least 900 ms rules out running without the cap, and the 5 s ceiling rules out a stall.
    QVERIFY2(total >= 900 && total < 5000, qPrintable(QString::number(total)));
    QVERIFY(!halfway.isEmpty());
    // Halfway at 400 ms or later means the cap spreads the data out instead of sending most of it
    // at once.
    QVERIFY2(halfway.first() >= 400, qPrintable(QString::number(halfway.first())));
    QVERIFY(display.Percents().size() >= 10);
}

void TestTransferEngine::cancel_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<int>("atStatus");   // cancel when this status shows; 0: at the first percent
    QTest::addColumn<bool>("replacing"); // the upload's target exists; a download's always does
    QTest::newRow("download, before the data") << true << int(IDS_STATUS_FILE_INFO) << true;
    QTest::newRow("download, while connecting") << true << int(IDS_STATUS_CONNECTING) << true;
    QTest::newRow("download, mid-transfer") << true << 0 << true;
    QTest::newRow("upload, before the data") << false << int(IDS_STATUS_FILE_INFO) << false;
    QTest::newRow("upload, mid-transfer") << false << 0 << false;
    QTest::newRow("replacing upload, before the data")
        << false << int(IDS_STATUS_FILE_INFO) << true;
    QTest::newRow("replacing upload, mid-transfer") << false << 0 << true;
}

void TestTransferEngine::cancel()
{
    QFETCH(bool, download);
    QFETCH(int, atStatus);
    QFETCH(bool, replacing);
    // 48 MiB keeps even a loopback transfer running long enough for the cancel to land
    // mid-transfer.
    const QByteArray content = RandomBytes(48 * 1048576);
    // 3 MiB + 5 bytes, a size different from the source's, so a partly overwritten target would
    // not hash the same.
    const QByteArray old = RandomBytes(3 * 1048576 + 5);
    const QString localPath = Local(QStringLiteral("c.bin"));
    const QString remotePath = Remote("c.bin");
    QVERIFY(writeFile(download ? remotePath : localPath, content));
    if (replacing)
        QVERIFY(writeFile(download ? localPath : remotePath, old));

    CTransferEngine engine(LoopbackRequest(m_pServer->Port(), download, "/c.bin", localPath));
    RecordingDisplay display;
    // The hooks run on the worker, inside the update, as a Cancel button's click may.
    if (atStatus)
        display.m_fnOnStatus = [&](int id) {
            if (id == atStatus)
                engine.Cancel();
        };
    else
        display.m_fnOnPercent = [&](int) { engine.Cancel(); };
    QVERIFY(RunToEnd(engine, display));

    // A cancel is not a failure: no error, no failed flag, and one done notice.
    QVERIFY(!display.Failed());
    QCOMPARE(display.Error(), QString());
    QCOMPARE(display.DoneCount(), 1);
    // Cancelling at a status stops the engine before the data phase begins.
    if (atStatus)
        QVERIFY(!display.StatusIds().contains(download ? IDS_STATUS_DOWNLOADING
                                                       : IDS_STATUS_UPLOADING));
    // A download keeps the old local file and leaves nothing else in the folder.
    if (download) {
        QCOMPARE(readFile(localPath), old);
        QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("c.bin")});
        return;
    }
    // The target is as it was, byte for byte, and the partial upload is gone.
    if (replacing)
        QCOMPARE(Hash(readFile(remotePath)), Hash(old));
    else
        QVERIFY(!QFileInfo::exists(remotePath));
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
    // The upload's local source is left untouched.
    QCOMPARE(readFile(localPath), content);
}

void TestTransferEngine::serverKilledMidTransfer_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestTransferEngine::serverKilledMidTransfer()
{
    QFETCH(bool, download);
    // 64 MiB leaves plenty of data still to send when the server is killed.
    const QByteArray content = RandomBytes(64 * 1048576);
    const QString localPath = Local(QStringLiteral("k.bin"));
    const QByteArray before = download ? QByteArray("old target") : content;
    if (download)
        QVERIFY(writeFile(Remote("k.bin"), content));
    QVERIFY(writeFile(localPath, before));

    CTransferEngine engine(LoopbackRequest(m_pServer->Port(), download, "/k.bin", localPath));
    RecordingDisplay display;
    // seen tells the test that data is moving; killed holds the worker inside its first percent
    // update until the server is dead.
    QSemaphore seen, killed;
    bool bFirst = true;
    display.m_fnOnPercent = [&](int) {
        if (!bFirst)
            return;
        bFirst = false;
        seen.release();
        killed.acquire(); // the worker waits here while the server dies
    };
    QVERIFY(engine.Start(&display));
    // Waits up to 20 s for the first percentage, then kills the server while the worker is still
    // blocked.
    QVERIFY(seen.tryAcquire(1, 20000));
    m_pServer->Kill();
    killed.release();
    // WaitDone waits for the display's done notice; Wait then joins the engine's worker.
    QVERIFY(display.WaitDone(20000));
    engine.Wait();

    QVERIFY(display.Failed());
    // The error prefix follows the direction: the transfer error for a download, the upload error
    // for an upload.
    QVERIFY2(display.Error().startsWith(Prefix(download ? IDS_ERR_TRANSFER : IDS_ERR_UPLOAD)),
             qPrintable(display.Error()));
    // The local file is unchanged either way: a download's old target, or an upload's source.
    QCOMPARE(readFile(localPath), before);
    QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("k.bin")});
    // Whatever reached the server is under the temporary name, never the target's.
    if (!download)
        QVERIFY(!QFileInfo::exists(Remote("k.bin")));
}

void TestTransferEngine::diskFull_data()
{
    QTest::addColumn<bool>("tmpfs"); // else a file size limit on this process
    QTest::newRow("small tmpfs") << true;
    QTest::newRow("file size limit") << false;
}

void TestTransferEngine::diskFull()
{
    QFETCH(bool, tmpfs);
    // 4 MiB on the server, much more than the 256 KiB either limit allows locally.
    QVERIFY(writeFile(Remote("big.bin"), RandomBytes(4 * 1048576)));
    QTemporaryDir mountPoint;
    QString dir = m_pLocal->path();
    std::function<void()> undo;
    if (tmpfs) {
#ifdef Q_OS_LINUX
        // Mounts a 256 KiB tmpfs, which needs root; otherwise the row is skipped.
        if (::mount("tmpfs", qPrintable(mountPoint.path()), "tmpfs", 0, "size=256k") != 0)
            QSKIP("cannot mount a tmpfs here (it needs root)");
        dir = mountPoint.path();
        // MNT_DETACH unmounts even while something still holds files open on the mount.
        undo = [&] { ::umount2(qPrintable(mountPoint.path()), MNT_DETACH); };
#else
        QSKIP("tmpfs is Linux only");
#endif
    } else {
#ifdef Q_OS_UNIX
        rlimit old{};
        QVERIFY(::getrlimit(RLIMIT_FSIZE, &old) == 0);
        rlimit small = old;
        // Caps the files this process writes at 256 KiB.
        small.rlim_cur = 256 * 1024;
        // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
        // Puts back both the old limit and the old signal handler.
        undo = [old, oldHandler] {
            ::setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        };
#else
        QSKIP("no file size limit here");
#endif
    }
    // Undoes the mount or the limit however the test leaves, including a failed check.
    const auto restore = qScopeGuard([&] { undo(); });
    const QString localPath = dir + QStringLiteral("/big.bin");
    QVERIFY(writeFile(localPath, "old target"));

    CTransferEngine engine(LoopbackRequest(m_pServer->Port(), true, "/big.bin", localPath));
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    const QString error = display.Error();
    // The error begins with the transfer prefix and ends with a code that differs between the two
    // ways of running out of space.
    QVERIFY2(error.startsWith(Prefix(IDS_ERR_TRANSFER)) &&
                 error.endsWith(tmpfs ? QStringLiteral("(28)") : QStringLiteral("(27)")),
             qPrintable(error));
    // The old target survives and the full disk leaves no partial file beside it.
    QCOMPARE(readFile(localPath), QByteArray("old target"));
    QCOMPARE(names(dir), QStringList{QStringLiteral("big.bin")});
}

void TestTransferEngine::throughProxy_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("mode"); // named, environment or direct
    QTest::addColumn<bool>("passive"); // as asked; through a proxy data always goes passive
    for (const bool download : {true, false}) {
        const char* way = download ? "download" : "upload";
        QTest::addRow("%s, named proxy", way) << download << QStringLiteral("named") << true;
        QTest::addRow("%s, named proxy, active asked", way)
            << download << QStringLiteral("named") << false;
        QTest::addRow("%s, proxy from the environment", way)
            << download << QStringLiteral("environment") << true;
        QTest::addRow("%s, proxy from the environment, active asked", way)
            << download << QStringLiteral("environment") << false;
        QTest::addRow("%s, direct despite the environment", way)
            << download << QStringLiteral("direct") << true;
    }
}

void TestTransferEngine::throughProxy()
{
    // An HTTP proxy sent an ftp:// request gets the account and password inside its URL,
    // where proxies log them. Through a tunnel the proxy sees only where the connection goes.
    QFETCH(bool, download);
    QFETCH(QString, mode);
    QFETCH(bool, passive);
    RecordingProxy proxy;
    QVERIFY(proxy.start());
    const QByteArray content = RandomBytes(300000);
    const QString localPath = Local(QStringLiteral("p.bin"));
    QVERIFY(writeFile(download ? Remote("p.bin") : localPath, content));
    TransferRequest request =
        LoopbackRequest(m_pServer->Port(), download, "/p.bin", localPath, passive);
    // The row's mode picks the proxy kind; the named address is set in every mode.
    request.proxy.eKind = mode == QLatin1String("environment") ? TransferProxy::Kind::Environment
                          : mode == QLatin1String("named")     ? TransferProxy::Kind::Named
                                                               : TransferProxy::Kind::Direct;
    request.proxy.strAddress = QString::fromLatin1(proxy.url());
    CTransferEngine engine(request);
    // The environment variable is set for every row, so the direct rows show it is ignored.
    qputenv("ftp_proxy", proxy.url());
    // Clears the variable however the test ends, so later tests never see it.
    const auto unset = qScopeGuard([] { qunsetenv("ftp_proxy"); });
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY2(!display.Failed(), qPrintable(display.Error()));
    QCOMPARE(readFile(download ? localPath : Remote("p.bin")), content);
    const QByteArrayList requests = proxy.requests();
    // A direct transfer must not touch the proxy at all.
    if (mode == QLatin1String("direct")) {
        QCOMPARE(requests, QByteArrayList());
        return;
    }
    // The control connection and at least one data connection, each a tunnel to the server.
    QVERIFY(requests.size() >= 2);
    const QByteArray target = "CONNECT 127.0.0.1:";
    // The first request is the control connection: a CONNECT to the server's port on loopback.
    QVERIFY2(requests.first().startsWith(target + QByteArray::number(m_pServer->Port()) + ' '),
             requests.first().constData());
    for (const QByteArray& request : requests) {
        QVERIFY2(request.startsWith(target), request.constData());
        // No request line holds the account name, the password, or an Authorization header.
        QVERIFY2(!request.contains(kPassword.toUtf8()) && !request.contains(kUser.toUtf8()) &&
                     !request.contains("Authorization"),
                 request.constData());
    }
    // The login still reached the server, inside the tunnel where only the bytes pass through.
    QVERIFY(proxy.tunnelled().contains("PASS " + kPassword.toUtf8()));
}

QTEST_GUILESS_MAIN(TestTransferEngine)
#include "tst_transferengine.moc"
