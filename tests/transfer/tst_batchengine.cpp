// The batch engine end to end through its public API, against real servers on loopback:
// pyftpdlib for trees moved whole, replace answers, skip, cancel and unreadable local files;
// the demo server for Big5 names; vsftpd over TLS for one login per batch; and a server that
// lists names leading out of the folder being downloaded.
#include "DemoServer.h"
#include "PyFtpServer.h"
#include "RecordingBatchDisplay.h"
#include "ScriptedFtpServer.h"
#include "ServerProcess.h"
#include "TestCertificate.h"
#include "TransferFixture.h"
#include "VsftpdServer.h"
#include "engine/BatchEngine.h"
#include "engine/TransferBatch.h"
#include "ftp/PeerCertificate.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QScopeGuard>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace TransferFixture;
using Answer = CBatchDisplay::Answer;

// Each test builds a source tree in a temporary folder, starts a server on loopback, and fills in
// a TransferBatch starting from Batch(). It then runs a CBatchEngine through RunToEnd with a
// RecordingBatchDisplay, and checks the summary, its notes and the file trees on both sides. Tree,
// Under and TempFiles turn folders into sorted path-to-content maps, so whole trees compare with a
// single QCOMPARE. The display's hooks (m_answers, m_fnOnProgress, m_fnOnAsk) answer the replace
// questions and call SkipCurrent or Cancel from inside the run. Answer is declared as a metatype
// so QList<Answer> can be a test data column.
Q_DECLARE_METATYPE(Answer)

namespace {

// Default wait in RunToEnd: 60 seconds. When it runs out, the batch is cancelled and the caller's
// QVERIFY fails.
constexpr int kBatchMs = 60000;
// 1024 × 1048576 bytes, which is 1 GiB. The file is only resized, never written, so making it
// costs almost no disk or time, yet sending it takes long enough for a skip or cancel to land in
// the middle of its data.
constexpr qint64 kLarge = 1024LL * 1048576; // sparse: made at once, lasts a while on the wire

// The files under `dir` by path relative to it, with their contents; folders end in '/' and
// have no content.
QMap<QString, QByteArray> Tree(const QString& dir)
{
    // QMap keeps its keys sorted, so two trees with the same entries compare equal whatever order
    // the iterator visited them in.
    QMap<QString, QByteArray> tree;
    const QDir base(dir);
    // Hidden and System make dot files, links and pipes show up. NoDotAndDotDot keeps "." and ".."
    // out. Without FollowSymlinks the iterator does not descend into a linked folder.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // For example, a file at dir/tree/sub dir/c.bin becomes the key "tree/sub dir/c.bin".
        const QString rel = base.relativeFilePath(it.filePath());
        // A real folder gets a trailing '/', so an empty folder still appears and cannot be
        // mistaken for an empty file of the same name. A link, even one to a folder, is recorded
        // like a file.
        if (it.fileInfo().isDir() && !it.fileInfo().isSymLink())
            tree.insert(rel + u'/', QByteArray());
        else
            tree.insert(rel, readFile(it.filePath()));
    }
    return tree;
}

// Only the part of a tree under `prefix` (e.g. "tree/"), the prefix kept.
QMap<QString, QByteArray> Under(const QMap<QString, QByteArray>& tree, const QString& prefix)
{
    // With prefix "tree/", the keys "tree/" and "tree/sub dir/c.bin" are kept, but "treehouse.txt"
    // is not, because the prefix includes the slash.
    QMap<QString, QByteArray> part;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        if (it.key() == prefix || it.key().startsWith(prefix))
            part.insert(it.key(), it.value());
    }
    return part;
}

// Creates the parent folders, then extends an empty file to `size` with resize; false when either
// the open or the resize fails.
bool MakeSparse(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Everything under `dir` whose name marks an upload's temporary file.
QStringList TempFiles(const QString& dir)
{
    // Hidden is included so a temporary name that starts with a dot is still found. An empty list
    // after a batch means no upload left a partial file behind.
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (it.fileName().contains(QLatin1String(".coppice-")))
            found << it.filePath();
    }
    return found;
}

// What a summary says, for a failure message.
QByteArray Describe(const BatchSummary& summary)
{
    // bCancelled is printed as 0 or 1. Each note follows on its own indented line with its name,
    // whether it was skipped or failed, its error code and its detail.
    QByteArray text =
        "done " + QByteArray::number(summary.nDone) + ", skipped " +
        QByteArray::number(summary.nSkipped) + ", failed " + QByteArray::number(summary.nFailed) +
        ", cancelled " + QByteArray::number(summary.bCancelled) + ", batch failure " +
        QByteArray::number(int(summary.failure.eError)) + ' ' + summary.failure.strDetail.toUtf8();
    for (const BatchNote& note : summary.notes)
        text += "\n  " + note.strName.toUtf8() + (note.bSkipped ? " skipped " : " failed ") +
                QByteArray::number(int(note.failure.eError)) + ' ' +
                note.failure.strDetail.toUtf8();
    return text;
}

// The notes of one kind.
QList<BatchNote> NotesOf(const BatchSummary& summary, TransferError eError)
{
    // The notes keep the order they have in the summary.
    QList<BatchNote> found;
    for (const BatchNote& note : summary.notes) {
        if (note.failure.eError == eError)
            found << note;
    }
    return found;
}

// Starts the batch and waits for its end and its worker; false when it did not end in time.
bool RunToEnd(CBatchEngine& engine, RecordingBatchDisplay& display, int ms = kBatchMs)
{
    // When Start refuses, this returns false at once, without waiting on the display.
    if (!engine.Start(&display))
        return false;
    const bool bDone = display.WaitDone(ms);
    // On a timeout, Cancel is called so the worker stops and the following Wait can return. Wait
    // runs on both paths, so the caller reads the display only after the worker is done.
    if (!bDone)
        engine.Cancel();
    engine.Wait();
    return bDone;
}

// The batch ended once, with nothing shown after it.
#define VERIFY_ENDED_ONCE(display)                                                                 \
    do {                                                                                           \
        QCOMPARE((display).DoneCount(), 1);                                                        \
        QCOMPARE((display).LateCalls(), 0);                                                        \
    } while (false)

} // namespace

// QTest runs each private slot as a test, feeding it one row at a time from its _data slot, and
// calls init before each row and cleanup after it.
class TestBatchEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void downloadTree_data();
    void downloadTree();
    void uploadTree_data();
    void uploadTree();
    void legacyNames_data();
    void legacyNames();
    void replace_data();
    void replace();
    void skipCurrent_data();
    void skipCurrent();
    void cancel_data();
    void cancel();
    void unreadableLocalFile_data();
    void unreadableLocalFile();
    void localFileInTheWay();
    void oneLoginOverTls_data();
    void oneLoginOverTls();
    void hostileNames_data();
    void hostileNames();
    void hostileNamesOnTheWire();

private:
    void StartServer();
    TransferBatch Batch(bool bDownload) const;
    // Maps a name relative to the served root to its absolute path on disk.
    QString Remote(const QString& name) const { return m_pRoot->filePath(name); }
    // Maps a name relative to the local folder to its absolute path.
    QString Local(const QString& name) const { return m_pLocal->filePath(name); }

    // Created fresh in init and deleted in cleanup, so every row starts with empty folders.
    QTemporaryDir* m_pRoot = nullptr;
    QTemporaryDir* m_pLocal = nullptr;
    // Set only by StartServer. Tests that use another server leave it null, so Batch gives port 0,
    // and those tests then set their own port.
    CPyFtpServer* m_pServer = nullptr;
};

void TestBatchEngine::init()
{
    m_pRoot = new QTemporaryDir;
    m_pLocal = new QTemporaryDir;
    QVERIFY(m_pRoot->isValid() && m_pLocal->isValid());
}

void TestBatchEngine::cleanup()
{
    // The server is deleted before the folders it serves from.
    delete m_pServer;
    m_pServer = nullptr;
    delete m_pLocal;
    delete m_pRoot;
}

void TestBatchEngine::StartServer()
{
    // A pyftpdlib server serving m_pRoot, with the shared test account.
    m_pServer = new CPyFtpServer;
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
}

// The defaults shared by the tests: loopback, passive mode, no replace questions, remote folder
// "/" and local folder m_pLocal. Each test overrides what it needs.
TransferBatch TestBatchEngine::Batch(bool bDownload) const
{
    TransferBatch batch;
    batch.login.strHost = QStringLiteral("127.0.0.1");
    // 0 when no pyftpdlib server was started; the caller sets the real port later.
    batch.login.nPort = m_pServer ? m_pServer->Port() : 0;
    batch.login.strUserName = kUser;
    batch.login.strPassword = kPassword;
    batch.login.bPassive = true;
    batch.bDownload = bDownload;
    batch.bPromptReplace = false;
    batch.baRemoteDir = "/";
    batch.strLocalDir = m_pLocal->path();
    batch.nConnectTimeoutMs = 10000;
    return batch;
}

void TestBatchEngine::downloadTree_data()
{
    QTest::addColumn<QStringList>("files");   // selected files, in the server's root
    QTest::addColumn<QStringList>("folders"); // selected folders
    QTest::newRow("one folder") << QStringList() << QStringList{"tree"};
    QTest::newRow("files and folders") << QStringList{"a.txt", QStringLiteral("檔案 測試.bin")}
                                       << QStringList{"tree", QStringLiteral("空 資料夾")};
    // A leading space and a literal "%20" must arrive under exactly the same name. A trimmed or
    // percent-decoded name would fail the key comparison below.
    QTest::newRow("files only") << QStringList{"a.txt", " spaced %20.txt", "empty.bin"}
                                << QStringList();
}

void TestBatchEngine::downloadTree()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    // "not selected.txt" is never put in a batch. It must stay on the server and must not show up
    // locally.
    const QMap<QString, QByteArray> content{
        {"a.txt", "alpha\n"},
        {" spaced %20.txt", "spaces"},
        {"empty.bin", ""},
        {QStringLiteral("檔案 測試.bin"), RandomBytes(5000)},
        {"tree/b.bin", RandomBytes(70000)},
        {"tree/.hidden", "dot file"},
        {QStringLiteral("tree/sub dir/c.bin"), RandomBytes(1048576 + 7)},
        {QStringLiteral("tree/sub dir/deeper/zero.bin"), ""},
        {QStringLiteral("tree/子資料夾/內容.txt"), "inside"},
        {QStringLiteral("空 資料夾/只有一個.txt"), "one"},
        {"not selected.txt", "stays on the server"},
    };
    for (auto it = content.cbegin(); it != content.cend(); ++it)
        QVERIFY(writeFile(Remote(it.key()), it.value()));
    // An empty remote folder must still be made locally; it appears as "tree/empty folder/" in the
    // local tree.
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("tree/empty folder")));
    // A local file outside the batch, which must survive the download.
    QVERIFY(writeFile(Local(QStringLiteral("unrelated.txt")), "kept"));
    StartServer();

    TransferBatch batch = Batch(true);
    // The server's tree before the run. It supplies the expected contents of the selected folders
    // and later shows the download changed nothing remotely.
    const QMap<QString, QByteArray> remote = Tree(m_pRoot->path());
    QMap<QString, QByteArray> expected{{"unrelated.txt", "kept"}};
    qint64 nBytes = 0;
    int nFiles = 0;
    for (const QString& file : files) {
        // Selected files carry their size; selected folders below carry -1 and the folder flag.
        batch.remoteEntries.append(BatchEntry{file.toUtf8(), false, content.value(file).size()});
        expected.insert(file, content.value(file));
        nBytes += content.value(file).size();
        ++nFiles;
    }
    for (const QString& folder : folders) {
        batch.remoteEntries.append(BatchEntry{folder.toUtf8(), true, -1});
        // Picks the folder and everything beneath it. For the "one folder" row that gives five
        // files: 70000 + 8 + 1048583 + 0 + 6 = 1118597 bytes. Folder keys ending in '/' are
        // expected locally but are not counted as files.
        const QMap<QString, QByteArray> part = Under(remote, folder + u'/');
        for (auto it = part.cbegin(); it != part.cend(); ++it) {
            expected.insert(it.key(), it.value());
            if (!it.key().endsWith(u'/')) {
                nBytes += it.value().size();
                ++nFiles;
            }
        }
    }
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    QVERIFY(RunToEnd(engine, display));

    VERIFY_ENDED_ONCE(display);
    const BatchSummary summary = display.Summary();
    QVERIFY2(!summary.failure.Failed() && summary.nFailed == 0 && summary.nSkipped == 0,
             Describe(summary));
    QVERIFY(!summary.bCancelled);
    QCOMPARE(summary.nDone, nFiles);
    QCOMPARE(summary.nBytes, nBytes);
    QVERIFY(summary.notes.empty());
    // Names and contents byte for byte, every folder made, nothing else left behind.
    const QMap<QString, QByteArray> local = Tree(m_pLocal->path());
    // The keys are compared first, so a missing or extra path shows plainly; then each content is
    // compared under its own name.
    QCOMPARE(local.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QVERIFY2(local.value(it.key()) == it.value(), qPrintable(it.key()));
    QCOMPARE(Tree(m_pRoot->path()), remote);

    // A listing is required only when a folder was selected; a files-only batch may move without
    // listing anything.
    if (!folders.isEmpty())
        QVERIFY(display.ListingCount() > 0);
    const QList<BatchProgress> progress = display.Progress();
    QVERIFY(!progress.isEmpty());
    int nLastFile = 0;
    // Each report gives the same file total. The file number never goes down or past that total.
    // Bytes done never exceed the byte total, which is either -1 (not yet known) or exactly the
    // sum of the sizes.
    for (const BatchProgress& step : progress) {
        QCOMPARE(step.nFiles, nFiles);
        QVERIFY(step.nFile >= nLastFile && step.nFile <= nFiles);
        QVERIFY(step.nBytesDone <= nBytes);
        QVERIFY(step.nBytesTotal == -1 || step.nBytesTotal == nBytes);
        nLastFile = step.nFile;
    }
    // The last report must name the final file.
    QCOMPARE(nLastFile, nFiles);
}

void TestBatchEngine::uploadTree_data()
{
    QTest::addColumn<QByteArray>("remoteDir");
    QTest::addColumn<QStringList>("existing"); // remote folders there before the batch
    QTest::newRow("into the root") << QByteArray("/") << QStringList();
    QTest::newRow("into a folder") << QByteArray("/dest") << QStringList{"dest"};
    // The third row makes dest/up/sub and dest/up/子 exist first, so the upload must go into those
    // folders without any failure.
    QTest::newRow("remote folders there already")
        << QByteArray("/dest") << QStringList{"dest/up/sub", QStringLiteral("dest/up/子")};
}

void TestBatchEngine::uploadTree()
{
    QFETCH(QByteArray, remoteDir);
    QFETCH(QStringList, existing);
    const QMap<QString, QByteArray> content{
        {"up/a.txt", "alpha\n"},
        {"up/empty.bin", ""},
        {"up/.hidden", "dot file"},
        {QStringLiteral("up/檔案 測試.bin"), RandomBytes(5000)},
        {"up/sub/b.bin", RandomBytes(70000)},
        {"up/sub/deeper/c.bin", RandomBytes(1048576 + 3)},
        {QStringLiteral("up/子/內容.txt"), "inside"},
        {"lone.txt", "a file by itself"},
    };
    for (auto it = content.cbegin(); it != content.cend(); ++it)
        QVERIFY(writeFile(Local(it.key()), it.value()));
    QVERIFY(QDir(m_pLocal->path()).mkpath(QStringLiteral("up/empty folder")));
    for (const QString& folder : existing)
        QVERIFY(QDir(m_pRoot->path()).mkpath(folder));
    StartServer();

    TransferBatch batch = Batch(false);
    batch.baRemoteDir = remoteDir;
    // One folder and one lone file; both land directly in remoteDir.
    batch.localPaths = {Local(QStringLiteral("up")), Local(QStringLiteral("lone.txt"))};
    // The local folder holds only "up/..." and "lone.txt", so this snapshot is exactly what must
    // appear under remoteDir.
    const QMap<QString, QByteArray> before = Tree(m_pLocal->path());
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    QVERIFY(RunToEnd(engine, display));

    VERIFY_ENDED_ONCE(display);
    const BatchSummary summary = display.Summary();
    QVERIFY2(!summary.failure.Failed() && summary.nFailed == 0 && summary.nSkipped == 0,
             Describe(summary));
    // 8 files. The empty folder is made but not counted as done.
    QCOMPARE(summary.nDone, int(content.size()));
    qint64 nBytes = 0;
    for (const QByteArray& data : content)
        nBytes += data.size();
    QCOMPARE(summary.nBytes, nBytes);

    // For "/" this is the served root itself, which held nothing before. For "/dest", keys are
    // relative to dest, so they match the local snapshot's keys.
    const QString into = m_pRoot->path() + QString::fromUtf8(remoteDir);
    QMap<QString, QByteArray> remote = Tree(into);
    QCOMPARE(remote, before);
    QCOMPARE(Tree(m_pLocal->path()), before);
    // The whole served root is searched, not only remoteDir.
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
}

void TestBatchEngine::legacyNames_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("Big5 (cp950)") << QStringLiteral("cp950");
    QTest::newRow("UTF-8") << QStringLiteral("utf-8");
}

void TestBatchEngine::legacyNames()
{
    // The demo server speaks Big5 on the wire and keeps the names as text on its disk: a name
    // arrives there under its own characters only when every byte went out right.
    QFETCH(QString, encoding);
    // The UTF-8 row runs the same steps with bLegacyNames off, so the download and upload paths
    // are checked for both name encodings.
    const bool bBig5 = encoding == u"cp950";
    CDemoServer server;
    server.SetEncoding(encoding);
    const QDir root(server.RootDir());
    const QMap<QString, QByteArray> remoteFiles{
        {QStringLiteral("資料夾/報表.csv"), "a,b\n"},
        {QStringLiteral("資料夾/子目錄/內容.txt"), "inside"},
        {QStringLiteral("資料夾/plain.txt"), "ascii"},
    };
    for (auto it = remoteFiles.cbegin(); it != remoteFiles.cend(); ++it)
        QVERIFY(writeFile(root.filePath(it.key()), it.value()));
    // U+20000 has no Big5 form.
    const QString unencodable = QStringLiteral("上傳/\U00020000.txt");
    const QMap<QString, QByteArray> localFiles{
        {QStringLiteral("上傳/檔案.txt"), "up"},
        {QStringLiteral("上傳/新資料夾/深.bin"), "deep"},
        {unencodable, "no Big5 name"},
    };
    for (auto it = localFiles.cbegin(); it != localFiles.cend(); ++it)
        QVERIFY(writeFile(Local(it.key()), it.value()));
    QString error;
    QVERIFY2(server.Start(kPassword, &error), qPrintable(error));

    TransferBatch batch;
    batch.login.strHost = server.Host();
    batch.login.nPort = server.Port();
    batch.login.strUserName = QStringLiteral("admin");
    batch.login.strPassword = kPassword;
    batch.login.bPassive = true;
    batch.bPromptReplace = false;
    batch.bLegacyNames = bBig5;
    batch.nConnectTimeoutMs = 10000;
    batch.baRemoteDir = "/";
    // Remote entry names are the bytes sent on the wire, so in the Big5 row the folder is given
    // already in the server's encoding.
    const QByteArray folder = bBig5 ? QByteArray("\xB8\xEA\xAE\xC6\xA7\xA8") // 資料夾
                                    : QStringLiteral("資料夾").toUtf8();
    {
        // Each half copies the shared batch and gets its own engine and display; the download
        // writes into a fresh temporary folder.
        TransferBatch download = batch;
        QTemporaryDir into;
        download.strLocalDir = into.path();
        download.remoteEntries = {BatchEntry{folder, true, -1}};
        CBatchEngine engine(download);
        RecordingBatchDisplay display;
        QVERIFY(RunToEnd(engine, display));
        VERIFY_ENDED_ONCE(display);
        const BatchSummary summary = display.Summary();
        // Three files, one of them in a subfolder, so names are converted in nested listings too.
        QVERIFY2(summary.nDone == 3 && summary.nSkipped == 0 && summary.nFailed == 0,
                 Describe(summary) + server.StandardError().toUtf8());
        for (auto it = remoteFiles.cbegin(); it != remoteFiles.cend(); ++it)
            QCOMPARE(readFile(QDir(into.path()).filePath(it.key())), it.value());
    }
    {
        TransferBatch upload = batch;
        upload.bDownload = false;
        upload.localPaths = {Local(QStringLiteral("上傳"))};
        CBatchEngine engine(upload);
        RecordingBatchDisplay display;
        QVERIFY(RunToEnd(engine, display));
        VERIFY_ENDED_ONCE(display);
        const BatchSummary summary = display.Summary();
        QCOMPARE(readFile(root.filePath(QStringLiteral("上傳/檔案.txt"))), QByteArray("up"));
        QCOMPARE(readFile(root.filePath(QStringLiteral("上傳/新資料夾/深.bin"))),
                 QByteArray("deep"));
        if (bBig5) {
            // Never sent with its character replaced: skipped, and nothing in its place.
            QVERIFY2(summary.nDone == 2 && summary.nSkipped + summary.nFailed == 1,
                     Describe(summary));
            const QList<BatchNote> notes = NotesOf(summary, TransferError::NotEncodable);
            QCOMPARE(notes.size(), 1);
            QVERIFY2(notes.first().strName.endsWith(QStringLiteral("\U00020000.txt")),
                     qPrintable(notes.first().strName));
            // Only 檔案.txt is a file directly in 上傳; 新資料夾 is a folder and is not listed with
            // QDir::Files.
            QCOMPARE(QDir(root.filePath(QStringLiteral("上傳"))).entryList(QDir::Files),
                     QStringList{QStringLiteral("檔案.txt")});
        } else {
            QVERIFY2(summary.nDone == 3 && summary.notes.empty(), Describe(summary));
            QCOMPARE(readFile(root.filePath(unencodable)), QByteArray("no Big5 name"));
        }
    }
}

void TestBatchEngine::replace_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<QList<Answer>>("answers");
    // Each set holds exactly the answers the three existing targets need. For example, {No,
    // YesToAll}: 1.txt is kept, 2.txt is replaced, and 3.txt is replaced without being asked.
    const QList<QList<Answer>> answerSets{
        {Answer::Yes, Answer::No, Answer::Yes},
        {Answer::YesToAll},
        {Answer::NoToAll},
        {Answer::No, Answer::YesToAll},
        {Answer::Yes, Answer::NoToAll},
    };
    // Words are looked up by the answer's integer value, so their order follows the order of
    // Answer's values.
    const QStringList words{"yes", "no", "yes to all", "no to all"};
    // Five answer sets in each direction make ten rows, each row name unique.
    for (bool download : {true, false}) {
        for (const QList<Answer>& answers : answerSets) {
            QStringList said;
            for (Answer answer : answers)
                said << words.at(int(answer));
            const QString row =
                (download ? QStringLiteral("download: ") : QStringLiteral("upload: ")) +
                said.join(QStringLiteral(", "));
            QTest::newRow(qPrintable(row)) << download << answers;
        }
    }
}

void TestBatchEngine::replace()
{
    QFETCH(bool, download);
    QFETCH(QList<Answer>, answers);
    // Three targets exist, one does not: only the three are asked about, each at most once.
    const QStringList names{"1.txt", "2.txt", "3.txt", "4.txt"};
    const QString source = download ? m_pRoot->path() : m_pLocal->path();
    const QString target = download ? m_pLocal->path() : m_pRoot->path();
    for (const QString& name : names) {
        // "new N" at the source and "old N" at the target let the final check tell which version
        // was left.
        QVERIFY(writeFile(source + "/r/" + name, "new " + name.toUtf8()));
        if (name != u"4.txt")
            QVERIFY(writeFile(target + "/r/" + name, "old " + name.toUtf8()));
    }
    StartServer();
    TransferBatch batch = Batch(download);
    batch.bPromptReplace = true;
    if (download)
        batch.remoteEntries = {BatchEntry{"r", true, -1}};
    else
        batch.localPaths = {Local(QStringLiteral("r"))};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    // The display hands these answers out in order, one per question.
    display.m_answers = answers;
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);

    // Which file got which answer follows the order of the questions.
    const QList<QPair<QString, bool>> questions = display.Questions();
    QCOMPARE(questions.size(), answers.size());
    // 4.txt has no target, so it is never asked about and always arrives.
    QMap<QString, bool> replaced{{"4.txt", true}};
    // The last to-all answer decides every file that was not asked about after it.
    std::optional<bool> toAll;
    int asked = 0;
    for (const auto& [name, bLocal] : questions) {
        QCOMPARE(bLocal, download);
        const QString file = QFileInfo(name).fileName();
        QVERIFY2(name.endsWith(QStringLiteral("r/") + file) && names.contains(file) &&
                     file != u"4.txt",
                 qPrintable(name));
        // A file asked about twice would already be in the map here.
        QVERIFY2(!replaced.contains(file), qPrintable(name));
        if (download)
            QCOMPARE(QFileInfo(name).absoluteFilePath(), Local("r/" + file));
        const Answer answer = answers.at(asked++);
        replaced.insert(file, answer == Answer::Yes || answer == Answer::YesToAll);
        if (answer == Answer::YesToAll || answer == Answer::NoToAll)
            toAll = answer == Answer::YesToAll;
    }
    // Any of 1–3 left unasked must be covered by a to-all answer. For {Yes, NoToAll}: 1 is new, 2
    // is old, 3 is old, 4 is new, so nReplaced is 2.
    for (const QString& name : names) {
        if (!replaced.contains(name)) {
            QVERIFY2(toAll.has_value(), qPrintable(name + " was never asked about"));
            replaced.insert(name, *toAll);
        }
    }
    int nReplaced = 0;
    for (const QString& name : names) {
        const QByteArray expected = (replaced.value(name) ? "new " : "old ") + name.toUtf8();
        QCOMPARE(readFile(target + "/r/" + name), expected);
        // The bool adds 0 or 1.
        nReplaced += replaced.value(name);
    }
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
    const BatchSummary summary = display.Summary();
    // Every declined file counts as skipped, with a Declined note; no other kind of note is
    // expected.
    QVERIFY2(summary.nDone == nReplaced && summary.nSkipped == 4 - nReplaced &&
                 summary.nFailed == 0 && !summary.failure.Failed(),
             Describe(summary));
    QCOMPARE(NotesOf(summary, TransferError::Declined).size(), 4 - nReplaced);
    for (const BatchNote& note : summary.notes)
        QVERIFY(note.bSkipped);
}

void TestBatchEngine::skipCurrent_data()
{
    QTest::addColumn<bool>("download");
    // Skip at the large file's first progress, or a later one; 0: while the question to
    // replace it is asked (its target exists then, and must stay as it was).
    QTest::addColumn<int>("atProgress");
    QTest::newRow("download, at the file's start") << true << 1;
    QTest::newRow("download, while its data moves") << true << 2;
    QTest::newRow("download, while asked to replace") << true << 0;
    QTest::newRow("upload, at the file's start") << false << 1;
    QTest::newRow("upload, while its data moves") << false << 2;
    QTest::newRow("upload, while asked to replace") << false << 0;
}

void TestBatchEngine::skipCurrent()
{
    QFETCH(bool, download);
    QFETCH(int, atProgress);
    const QString source = download ? m_pRoot->path() : m_pLocal->path();
    const QString target = download ? m_pLocal->path() : m_pRoot->path();
    QMap<QString, QByteArray> small;
    // Five small files of 20000 to 20004 bytes.
    for (int i = 0; i < 5; ++i)
        small.insert(QStringLiteral("s/small%1.bin").arg(i), RandomBytes(20000 + i));
    for (auto it = small.cbegin(); it != small.cend(); ++it)
        QVERIFY(writeFile(source + u'/' + it.key(), it.value()));
    QVERIFY(MakeSparse(source + QStringLiteral("/s/large.bin"), kLarge));
    const QByteArray old = "the large file as it was";
    // Only the row that skips during the question has an old target to protect.
    if (atProgress == 0)
        QVERIFY(writeFile(target + QStringLiteral("/s/large.bin"), old));
    StartServer();

    TransferBatch batch = Batch(download);
    // Prompts are on only for that row, so the other rows skip from the progress hook.
    batch.bPromptReplace = atProgress == 0;
    if (download)
        batch.remoteEntries = {BatchEntry{"s", true, -1}};
    else
        batch.localPaths = {Local(QStringLiteral("s"))};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    int seen = 0;
    bool bSkipped = false;
    // Counts the reports that name large.bin and skips at the atProgress-th one. In row 0, ++seen
    // starts at 1 and never equals 0, so this hook never skips there.
    display.m_fnOnProgress = [&](const BatchProgress& progress) {
        if (!progress.strCurrent.endsWith(QLatin1String("large.bin")) || bSkipped)
            return;
        if (++seen == atProgress) {
            bSkipped = true;
            engine.SkipCurrent();
        }
    };
    // bSkipped is set here too, so the progress hook stops looking at large.bin after a skip made
    // during the question.
    display.m_fnOnAsk = [&](const QString&) {
        bSkipped = true;
        engine.SkipCurrent(); // and then the answer is yes
    };
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);
    const BatchSummary summary = display.Summary();
    QVERIFY2(!summary.failure.Failed(), Describe(summary));
    // If the large file finished before the Nth report naming it, bSkipped stays false.
    QVERIFY2(bSkipped, "the large file ended before its progress showed the data moving");
    QVERIFY2(!summary.bCancelled && !summary.failure.Failed() && summary.nDone == 5 &&
                 summary.nSkipped == 1 && summary.nFailed == 0,
             Describe(summary));
    const QList<BatchNote> notes = NotesOf(summary, TransferError::Skipped);
    QCOMPARE(notes.size(), 1);
    QVERIFY(notes.first().bSkipped);
    QVERIFY2(notes.first().strName.endsWith(QLatin1String("s/large.bin")),
             qPrintable(notes.first().strName));
    // The rest arrived whole; of the skipped file nothing is left, whole or in part.
    QMap<QString, QByteArray> expected = small;
    // The folder itself is made even though its large file was skipped.
    expected.insert(QStringLiteral("s/"), QByteArray());
    if (atProgress == 0)
        expected.insert(QStringLiteral("s/large.bin"), old);
    QCOMPARE(Tree(target), expected);
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
}

void TestBatchEngine::cancel_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("inLarge"); // in the large file's data; else as a small file starts
    QTest::newRow("download, between files") << true << false;
    QTest::newRow("download, in a large file") << true << true;
    QTest::newRow("upload, between files") << false << false;
    QTest::newRow("upload, in a large file") << false << true;
}

void TestBatchEngine::cancel()
{
    // Every fourth target exists: a cancel leaves each as it was or whole and new, never in
    // part, and no file of the batch arrives in part.
    QFETCH(bool, download);
    QFETCH(bool, inLarge);
    // Forty small files. When cancelling between files, the cancel comes as file number 20 starts.
    constexpr int kSmall = 40;
    const QString source = download ? m_pRoot->path() : m_pLocal->path();
    const QString target = download ? m_pLocal->path() : m_pRoot->path();
    QMap<QString, QByteArray> fresh, old;
    for (int i = 0; i < kSmall; ++i) {
        // Names run from c/f00.bin to c/f39.bin.
        const QString name = QStringLiteral("c/f%1.bin").arg(i, 2, 10, QLatin1Char('0'));
        fresh.insert(name, RandomBytes(20000 + i));
        // i % 4 == 0 gives ten old targets: f00, f04, …, f36.
        if (i % 4 == 0)
            old.insert(name, "old " + name.toUtf8());
    }
    const QByteArray oldLarge = "the large file as it was";
    // The large file also has an old target, so a cancel inside its data must leave the old text.
    if (inLarge) {
        QVERIFY(MakeSparse(source + QStringLiteral("/c/large.bin"), kLarge));
        old.insert(QStringLiteral("c/large.bin"), oldLarge);
    }
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        QVERIFY(writeFile(source + u'/' + it.key(), it.value()));
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        QVERIFY(writeFile(target + u'/' + it.key(), it.value()));
    StartServer();

    TransferBatch batch = Batch(download);
    if (download)
        batch.remoteEntries = {BatchEntry{"c", true, -1}};
    else
        batch.localPaths = {Local(QStringLiteral("c"))};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    bool bCancelled = false;
    int seenLarge = 0;
    display.m_fnOnProgress = [&](const BatchProgress& progress) {
        if (bCancelled)
            return;
        // In the large-file rows, the cancel comes at the second report naming large.bin, after
        // its data has begun; otherwise it comes at the report for file 20.
        if (inLarge ? progress.strCurrent.endsWith(QLatin1String("large.bin")) && ++seenLarge == 2
                    : progress.nFile == kSmall / 2) {
            bCancelled = true;
            engine.Cancel();
        }
    };
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);
    const BatchSummary summary = display.Summary();
    QVERIFY2(!summary.failure.Failed(), Describe(summary));
    QVERIFY2(bCancelled, "the batch ended before the point to cancel at");
    QVERIFY2(summary.bCancelled && !summary.failure.Failed(), Describe(summary));
    // Fewer done than the batch holds (40, or 41 with the large file) shows the cancel stopped the
    // batch early.
    QVERIFY2(summary.nDone < int(fresh.size()) + (inLarge ? 1 : 0), Describe(summary));
    const QMap<QString, QByteArray> after = Tree(target);
    int nNew = 0;
    // Every file in the target must be either the fresh version or its old one; large.bin must be
    // the old one.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (it.key().endsWith(u'/'))
            continue;
        if (it.key() == u"c/large.bin") {
            QVERIFY2(it.value() == oldLarge, "the large file was changed");
            continue;
        }
        QVERIFY2(fresh.contains(it.key()), qPrintable("left behind: " + it.key()));
        const bool bNew = it.value() == fresh.value(it.key());
        QVERIFY2(bNew || it.value() == old.value(it.key()),
                 qPrintable("neither old nor new: " + it.key()));
        nNew += bNew;
    }
    // No existing target may be removed by the cancel.
    for (auto it = old.cbegin(); it != old.cend(); ++it)
        QVERIFY2(after.contains(it.key()), qPrintable("destroyed: " + it.key()));
    // Each done file arrived whole, so the count of fresh copies equals nDone.
    QCOMPARE(nNew, summary.nDone);
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
    // The source is untouched.
    for (auto it = fresh.cbegin(); it != fresh.cend(); ++it)
        QCOMPARE(readFile(source + u'/' + it.key()), it.value());
}

void TestBatchEngine::unreadableLocalFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dangling link") << QStringLiteral("link");
    QTest::newRow("named pipe") << QStringLiteral("fifo");
    QTest::newRow("no read permission") << QStringLiteral("mode");
    QTest::newRow("removed after the listing") << QStringLiteral("gone");
}

void TestBatchEngine::unreadableLocalFile()
{
    QFETCH(QString, kind);
    // Three readable files around u/bad.bin, one of them in a subfolder.
    const QStringList good{"u/a.txt", "u/sub/b.txt", "u/z.txt"};
    for (const QString& name : good)
        QVERIFY(writeFile(Local(name), name.toUtf8()));
    const QString bad = Local(QStringLiteral("u/bad.bin"));
    const QByteArray badPath = QFile::encodeName(bad);
    if (kind == u"link") {
        // A link to u/nowhere, which does not exist.
        QVERIFY(QFile::link(Local(QStringLiteral("u/nowhere")), bad));
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(badPath.constData(), 0600), 0);
    } else if (kind == u"gone") {
        QVERIFY(writeFile(bad, "listed, then gone"));
    } else {
        // Root ignores the permission bits, so the row cannot make an unreadable file.
        if (::geteuid() == 0)
            QSKIP("permissions do not stop root from reading");
        QVERIFY(writeFile(bad, "secret"));
        // Empty permissions leave no read bit for anyone.
        QVERIFY(QFile::setPermissions(bad, QFileDevice::Permissions()));
    }
    // A reader stuck on the pipe would never end the batch: a writer lets it go.
    const auto unblock = qScopeGuard([&] {
        if (kind == u"fifo") {
            // The guard runs however the test leaves, including an early QVERIFY return. With
            // O_NONBLOCK, opening the write end lets a reader blocked in open go on; when no
            // reader is waiting, open fails, fd is negative and nothing is closed.
            const int fd = ::open(badPath.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    StartServer();

    TransferBatch batch = Batch(false);
    batch.localPaths = {Local(QStringLiteral("u"))};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    // The files are all listed before the first one moves.
    if (kind == u"gone")
        display.m_fnOnProgress = [&](const BatchProgress&) { QFile::remove(bad); };
    // A stuck batch is cut off after 20 seconds instead of the default 60.
    const bool bEnded = RunToEnd(engine, display, 20000);
    QVERIFY2(bEnded, "the batch did not end");
    VERIFY_ENDED_ONCE(display);

    const BatchSummary summary = display.Summary();
    QVERIFY2(summary.nDone == int(good.size()) && summary.nSkipped + summary.nFailed == 1 &&
                 !summary.bCancelled && !summary.failure.Failed(),
             Describe(summary));
    QCOMPARE(int(summary.notes.size()), 1);
    const BatchNote& note = summary.notes.front();
    QVERIFY2(note.strName.endsWith(QLatin1String("u/bad.bin")), qPrintable(note.strName));
    // Either error is accepted, depending on whether the engine sees the entry as no regular file
    // or fails to open it.
    QVERIFY2(note.failure.eError == TransferError::NotAFile ||
                 note.failure.eError == TransferError::OpenUpload,
             Describe(summary));
    for (const QString& name : good)
        QCOMPARE(readFile(Remote(name)), name.toUtf8());
    // Not even an empty or partial copy of the bad file may reach the server.
    QVERIFY(!QFileInfo::exists(Remote(QStringLiteral("u/bad.bin"))));
    QCOMPARE(TempFiles(m_pRoot->path()), QStringList());
}

// A local file where the batch must make a folder: the file stays, the folder's files are
// noted as not moved, the rest arrives.
void TestBatchEngine::localFileInTheWay()
{
    QVERIFY(writeFile(Remote(QStringLiteral("t/a.txt")), "a"));
    QVERIFY(writeFile(Remote(QStringLiteral("t/blocked/b.txt")), "b"));
    QVERIFY(writeFile(Remote(QStringLiteral("t/blocked/deeper/c.txt")), "c"));
    QVERIFY(writeFile(Remote(QStringLiteral("t/z.txt")), "z"));
    // Remote t/blocked is a folder holding b.txt and deeper/c.txt, while local t/blocked is a
    // plain file.
    QVERIFY(writeFile(Local(QStringLiteral("t/blocked")), "a file, not a folder"));
    StartServer();

    TransferBatch batch = Batch(true);
    batch.remoteEntries = {BatchEntry{"t", true, -1}};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);

    const BatchSummary summary = display.Summary();
    // a.txt and z.txt are done. nFailed >= 1 accepts either one failure for the folder or one per
    // file inside it.
    QVERIFY2(summary.nDone == 2 && summary.nFailed >= 1 && !summary.failure.Failed() &&
                 !summary.bCancelled,
             Describe(summary));
    QVERIFY2(!NotesOf(summary, TransferError::MakeFolder).isEmpty(), Describe(summary));
    const QMap<QString, QByteArray> expected{
        {"t/", ""}, {"t/a.txt", "a"}, {"t/blocked", "a file, not a folder"}, {"t/z.txt", "z"}};
    // The local file keeps its content, and no t/blocked/ folder or anything below it appears.
    QCOMPARE(Tree(m_pLocal->path()), expected);
}

void TestBatchEngine::oneLoginOverTls_data()
{
    QTest::addColumn<QString>("tlsMax");
    QTest::newRow("TLS 1.3") << QStringLiteral("1.3");
    QTest::newRow("TLS 1.2") << QStringLiteral("1.2");
}

void TestBatchEngine::oneLoginOverTls()
{
    QFETCH(QString, tlsMax);
    // vsftpd requires TLS and each data connection to resume the control connection's session;
    // its log shows every login.
    QTemporaryDir certDir;
    // A certificate and key made in their own temporary folder.
    CTestCertificate cert;
    QVERIFY2(cert.Make(certDir.path()), qPrintable(cert.Error()));
    // The served root is made writable by others as well as its owner, since the upload half
    // writes into it.
    QFile::setPermissions(m_pRoot->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther);
    // Thirty files of 3000 to 3029 bytes.
    constexpr int kFiles = 30;
    QMap<QString, QByteArray> files;
    for (int i = 0; i < kFiles; ++i)
        files.insert(QStringLiteral("f%1.bin").arg(i), RandomBytes(3000 + i));
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // Half of them one folder down.
        const QString name = (it.key().size() % 2 ? QString() : QStringLiteral("sub/")) + it.key();
        QVERIFY(writeFile(Remote(QStringLiteral("down/") + name), it.value()));
        // The same files on both sides, so each half's result can be compared against the other
        // side's tree.
        QVERIFY(writeFile(Local(QStringLiteral("up/") + name), it.value()));
    }
    CVsftpdServer server;
    CVsftpdServer::Options options;
    options.strTlsMax = tlsMax;
    QVERIFY2(server.Start(m_pRoot->path(), cert.CertFile(), cert.KeyFile(), options),
             qPrintable(server.Error()));
    QFile certFile(cert.CertFile());
    QVERIFY(certFile.open(QIODevice::ReadOnly));

    TransferBatch batch;
    batch.login.strHost = QStringLiteral("127.0.0.1");
    batch.login.nPort = server.Port();
    batch.login.bPassive = true;
    batch.login.eSecurity = FtpSecurity::RequireTls;
    // The login is bound to the test certificate's public key pin.
    batch.login.baPinnedKey = CPeerCertificate::PublicKeyPin(QSslCertificate(certFile.readAll()));
    batch.bPromptReplace = false;
    batch.nConnectTimeoutMs = 10000;
    // The remote folder is the absolute path of the served root.
    batch.baRemoteDir = m_pRoot->path().toUtf8();
    // Counts USER lines in the server log. This must be 1 after the download and 2 after the
    // upload: one login per batch, however many data connections the 30 files need.
    const auto logins = [&] { return int(server.Log().count(QLatin1String("\"USER "))); };
    {
        QTemporaryDir into;
        TransferBatch download = batch;
        download.strLocalDir = into.path();
        download.remoteEntries = {BatchEntry{"down", true, -1}};
        CBatchEngine engine(download);
        RecordingBatchDisplay display;
        QVERIFY(RunToEnd(engine, display));
        VERIFY_ENDED_ONCE(display);
        const BatchSummary summary = display.Summary();
        QVERIFY2(summary.nDone == kFiles && summary.notes.empty() && !summary.failure.Failed(),
                 Describe(summary) + server.Log().right(3000).toUtf8());
        QCOMPARE(Tree(into.filePath(QStringLiteral("down"))),
                 Tree(m_pRoot->filePath(QStringLiteral("down"))));
        QCOMPARE(logins(), 1);
    }
    {
        TransferBatch upload = batch;
        upload.bDownload = false;
        upload.localPaths = {Local(QStringLiteral("up"))};
        CBatchEngine engine(upload);
        RecordingBatchDisplay display;
        QVERIFY(RunToEnd(engine, display));
        VERIFY_ENDED_ONCE(display);
        const BatchSummary summary = display.Summary();
        QVERIFY2(summary.nDone == kFiles && summary.notes.empty() && !summary.failure.Failed(),
                 Describe(summary) + server.Log().right(3000).toUtf8());
        QCOMPARE(Tree(Remote(QStringLiteral("up"))), Tree(Local(QStringLiteral("up"))));
        QCOMPARE(logins(), 2);
    }
    const QString log = server.Log();
    // No reply with code 522 may appear anywhere in the log.
    QVERIFY(!log.contains(QLatin1String("\"522 ")));
}

void TestBatchEngine::hostileNames_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::newRow("MLSD") << true;
    QTest::newRow("LIST (no MLSD)") << false;
}

void TestBatchEngine::hostileNames()
{
    // The server lists, beside real files, names that would leave the folder or cannot be a
    // local name. A file called "x" beside the folder would be what "../x" reaches.
    QFETCH(bool, mlsd);
    // File names that climb out of the folder, contain a separator or a control character, or
    // carry a drive prefix or backslash.
    const QList<QByteArray> hostileFiles{"../x", "a/b",   "ctl\x01name",
                                         "C:x",  "..\\y", "sub/../../z"};
    const QList<QByteArray> hostileFolders{"..", ".", "../up"};
    QVERIFY(writeFile(Remote(QStringLiteral("h/ok1.txt")), "one"));
    QVERIFY(writeFile(Remote(QStringLiteral("h/ok2.txt")), "two"));
    QVERIFY(writeFile(Remote(QStringLiteral("h/inner/ok3.txt")), "three"));
    QVERIFY(writeFile(Remote(QStringLiteral("x")), "outside the folder"));
    // The server script takes each hostile name hex-encoded, so control characters survive the
    // command line.
    QStringList arguments{QStringLiteral("--root"),    m_pRoot->path(),
                          QStringLiteral("--user"),    kUser,
                          QStringLiteral("--hostile"), QStringLiteral("h")};
    for (const QByteArray& name : hostileFiles)
        arguments << QStringLiteral("--file") << QString::fromLatin1(name.toHex());
    for (const QByteArray& name : hostileFolders)
        arguments << QStringLiteral("--folder") << QString::fromLatin1(name.toHex());
    // Without MLSD, the engine must parse a LIST listing instead.
    if (!mlsd)
        arguments << QStringLiteral("--no-mlsd");
    QTemporaryDir logDir;
    CServerProcess server;
    QVERIFY2(server.Start(CServerProcess::SourceDir() +
                              QStringLiteral("/tests/transfer/hostile_names_ftpd.py"),
                          arguments, {{QStringLiteral("HOSTILE_FTPD_PASSWORD"), kPassword}},
                          logDir.filePath(QStringLiteral("server.log"))),
             qPrintable(server.Error()));

    // The batch's folder lies inside another, so anything written beside it shows.
    const QString into = Local(QStringLiteral("into"));
    QVERIFY(QDir().mkpath(into));
    TransferBatch batch = Batch(true);
    batch.login.nPort = server.Port();
    batch.strLocalDir = into;
    batch.remoteEntries = {BatchEntry{"h", true, -1}};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);

    const BatchSummary summary = display.Summary();
    // The three files ok1.txt, ok2.txt and inner/ok3.txt.
    QVERIFY2(summary.nDone == 3 && summary.nFailed == 0 && !summary.failure.Failed(),
             Describe(summary));
    const QMap<QString, QByteArray> expected{{"into/", ""},
                                             {"into/h/", ""},
                                             {"into/h/inner/", ""},
                                             {"into/h/inner/ok3.txt", "three"},
                                             {"into/h/ok1.txt", "one"},
                                             {"into/h/ok2.txt", "two"}};
    QCOMPARE(Tree(m_pLocal->path()), expected);
    // Each name that is no local name is noted as skipped; "." and ".." may be passed over
    // silently, as every listing of a folder may name them.
    const QList<BatchNote> unsafe = NotesOf(summary, TransferError::UnsafeName);
    // Every note is an UnsafeName note, and the skipped count equals their number, so nothing else
    // was skipped or noted.
    QCOMPARE(int(summary.notes.size()), int(unsafe.size()));
    QCOMPARE(summary.nSkipped, int(unsafe.size()));
    for (const BatchNote& note : unsafe)
        QVERIFY(note.bSkipped);
    // At least the six files plus "../up" make seven notes.
    QVERIFY2(unsafe.size() >= hostileFiles.size() + 1, Describe(summary)); // "../up" too
    for (const QByteArray& name : hostileFiles) {
        // The control-character name may be shown in a changed form, so its note is not matched by
        // text.
        if (name.contains('\x01'))
            continue; // shown in some safe form
        const bool bNoted = std::any_of(unsafe.cbegin(), unsafe.cend(), [&](const BatchNote& n) {
            return n.strName.endsWith(QString::fromLatin1(name));
        });
        QVERIFY2(bNoted, name + '\n' + Describe(summary));
    }
    // None of them was asked for either: the server's own idea of "../x" is outside the folder.
    const QStringList lines = server.Log().split(u'\n');
    for (const QString& line : lines) {
        if (!line.startsWith(QLatin1String("CMD ")))
            continue;
        const QByteArray command = QByteArray::fromHex(line.mid(4).toLatin1());
        const QByteArray verb = command.left(command.indexOf(' ')).toUpper();
        if (verb == "USER" || verb == "PASS")
            continue;
        const QByteArray arg = command.mid(verb.size() + 1);
        // A bare "CWD .." is the one permitted step back up.
        if (verb == "CWD" && arg == "..")
            continue; // back up from a subfolder
        // No argument may hold a dot segment or any hostile fragment, which would mean a hostile
        // entry was requested.
        const bool bDotSegment = arg == "." || arg == ".." || arg.contains("/./") ||
                                 arg.endsWith("/.") || arg.startsWith("./");
        QVERIFY2(!bDotSegment, command.constData());
        for (const char* bad : {"../", "/..", "a/b", "\x01", "C:x", "\\"})
            QVERIFY2(!arg.contains(bad), command.constData());
    }
}

// The same over a scripted server, exactly: MLSD refused with 500, the LIST that follows names
// the hostile entries between two sane files, and only the sane ones are asked for.
void TestBatchEngine::hostileNamesOnTheWire()
{
    // Unix ls lines. Beside ok1.txt and ok2.txt, the listing names seven hostile entries,
    // including "." and "..".
    const QByteArray listing = "-rw-r--r--   1 o g 3 Jan 01 00:00 ok1.txt\r\n"
                               "-rw-r--r--   1 o g 5 Jan 01 00:00 ../x\r\n"
                               "-rw-r--r--   1 o g 5 Jan 01 00:00 a/b\r\n"
                               "drwxr-xr-x   1 o g 5 Jan 01 00:00 ..\r\n"
                               "drwxr-xr-x   1 o g 5 Jan 01 00:00 .\r\n"
                               "-rw-r--r--   1 o g 5 Jan 01 00:00 bell\x07name\r\n"
                               "-rw-r--r--   1 o g 5 Jan 01 00:00 C:x\r\n"
                               "drwxr-xr-x   1 o g 5 Jan 01 00:00 ..\\up\r\n"
                               "-rw-r--r--   1 o g 3 Jan 01 00:00 ok2.txt\r\n";
    ScriptedFtpServer server;
    // Each expect must match the engine's next command in this exact order. A RETR for any hostile
    // name, or any command out of sequence, breaks the script.
    server.reply("220 scripted")
        .expect("USER tester")
        .reply("331 Password required")
        .expectAny()
        .reply("230 Logged in")
        .expect("PWD")
        .reply("257 \"/\" is the current folder")
        .expect("CWD /")
        .reply("250 OK")
        .expect("CWD h")
        .reply("250 OK")
        .expect("EPSV")
        .replyEpsv()
        .expect("TYPE A")
        .reply("200 ASCII")
        .expect("MLSD")
        .reply("500 Unknown command")
        .expect("EPSV")
        .replyEpsv()
        .expect("LIST")
        .acceptData()
        .reply("150 Here it comes")
        .sendData(listing)
        .closeData()
        .reply("226 Done")
        .expect("EPSV") // still in the folder
        .replyEpsv()
        .expect("TYPE I")
        .reply("200 Binary")
        .expect("RETR ok1.txt")
        .acceptData()
        .reply("150 Sending")
        .sendData("one")
        .closeData()
        .reply("226 Done")
        .expect("EPSV")
        .replyEpsv()
        .expect("RETR ok2.txt")
        .acceptData()
        .reply("150 Sending")
        .sendData("two")
        .closeData()
        .reply("226 Done")
        .expect("QUIT")
        .reply("221 Bye");
    QVERIFY(server.start());
    const QString into = Local(QStringLiteral("into"));
    QVERIFY(QDir().mkpath(into));
    TransferBatch batch = Batch(true);
    batch.login.nPort = server.port();
    batch.strLocalDir = into;
    batch.remoteEntries = {BatchEntry{"h", true, -1}};
    CBatchEngine engine(batch);
    RecordingBatchDisplay display;
    QVERIFY(RunToEnd(engine, display));
    VERIFY_ENDED_ONCE(display);
    // Waits until the whole script, including QUIT, has been played through.
    const bool bScriptEnded = server.waitForScriptEnd();
    QVERIFY2(bScriptEnded,
             server.transcript().join('\n') + '\n' + server.failures().join(u'\n').toUtf8());

    const BatchSummary summary = display.Summary();
    QVERIFY2(summary.nDone == 2 && summary.nFailed == 0 && !summary.failure.Failed(),
             Describe(summary));
    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QCOMPARE(server.connectionCount(), 1);
    const QMap<QString, QByteArray> expected{
        {"into/", ""}, {"into/h/", ""}, {"into/h/ok1.txt", "one"}, {"into/h/ok2.txt", "two"}};
    QCOMPARE(Tree(m_pLocal->path()), expected);
    const QList<BatchNote> unsafe = NotesOf(summary, TransferError::UnsafeName);
    QVERIFY2(unsafe.size() >= 5 && unsafe.size() == int(summary.notes.size()) &&
                 summary.nSkipped == int(unsafe.size()),
             Describe(summary));
}

// Runs the tests with a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestBatchEngine)
#include "tst_batchengine.moc"
