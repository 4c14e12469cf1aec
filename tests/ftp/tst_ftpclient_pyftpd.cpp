// The client end to end against a real FTP server (pyftpdlib), in passive and active mode.
#include "PyFtpServer.h"
#include "RecordingSink.h"
#include "ftp/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the FTP client against a live pyftpdlib server started for each test over a fresh temporary
// folder. Results are checked two ways: through the client's return values and recorded events,
// and directly on the folder the server serves. init builds the folder, server and client in that
// order, and cleanup frees them in reverse, so every test starts with a logged-out client and an
// empty sink. The data-driven tests share one passive/active table, so each runs in both
// data-connection modes.
const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("s3cret-pw");

// Creates or truncates the file and writes data. A failed open fails the test through QVERIFY,
// which returns only from this helper.
void Touch(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns an empty list when List fails, which is also how an empty folder shows up. Each
// NextEntry call fills info, and the loop appends it even on the call that returns false, so that
// call delivers the last entry rather than marking the end. Sorting makes comparisons independent
// of the order the server sends entries in.
QByteArrayList ListNames(CFtpClient& client)
{
    QByteArrayList names;
    if (!client.List())
        return names;
    FtpFileInfo info;
    bool more = true;
    while (more) {
        more = client.NextEntry(info);
        names.append(info.m_szFullName);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class TestFtpClientPyFtpd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void wrongPassword();
    void session_data();
    void session();
    void removeTree_data();
    void removeTree();
    void removeTreeWithQuoteBesideNamesake();
    void machineListingTimes();
    void repeatedListings_data();
    void repeatedListings();
    void serverStopped();

private:
    bool Connect(bool passive);

    // The folder the server serves; tests inspect it directly to confirm what the client did.
    QTemporaryDir* m_pRoot = nullptr;
    CPyFtpServer* m_pServer = nullptr;
    CFtpClient* m_pClient = nullptr;
    // Lives as long as the test object, so it keeps events across tests until init empties it with
    // Take.
    RecordingSink m_sink;
};

void TestFtpClientPyFtpd::init()
{
    m_pRoot = new QTemporaryDir;
    QVERIFY(m_pRoot->isValid());
    m_pServer = new CPyFtpServer;
    // On failure, QVERIFY2 prints the server's own error text.
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
    m_pClient = new CFtpClient;
    m_pClient->SetEventSink(&m_sink);
    // Take empties the shared sink so events from an earlier test cannot leak into this test's
    // checks.
    m_sink.Take();
}

void TestFtpClientPyFtpd::cleanup()
{
    // Reverse order of creation: the client goes before the server it talks to, and the server
    // before the folder it serves.
    delete m_pClient;
    delete m_pServer;
    delete m_pRoot;
}

bool TestFtpClientPyFtpd::Connect(bool passive)
{
    // Logs in as the fixed user over loopback, on the port the server reported; passive selects
    // the data-connection mode.
    return m_pClient->Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), kPassword.toUtf8(),
                            m_pServer->Port(), passive);
}

void TestFtpClientPyFtpd::wrongPassword()
{
    QVERIFY(!m_pClient->Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), QByteArray("nope"),
                              m_pServer->Port(), true));
    // Exactly one error is recorded for the rejected login.
    QCOMPARE(m_sink.Errors(), QByteArrayList{"Failed to login."});
    QVERIFY(!m_pClient->IsLoggedIn());
    // The password is never shown, right or wrong.
    for (const QByteArray& e : m_sink.Events())
        QVERIFY(!e.contains("nope"));
}

void TestFtpClientPyFtpd::session_data()
{
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

void TestFtpClientPyFtpd::session()
{
    QFETCH(bool, passive);
    Touch(m_pRoot->filePath(QStringLiteral("readme.txt")));
    QVERIFY(Connect(passive));
    QVERIFY(m_sink.Events().contains("connected"));
    // The password goes into the event log masked, never in clear.
    QVERIFY(m_sink.Events().contains("C:PASS *********"));
    QCOMPARE(m_pClient->System(), QByteArray("UNIX"));

    QByteArray dir;
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, QByteArray("/"));

    const QByteArray spaced = "two  spaces dir";
    const QByteArray chinese = "中文資料夾";
    QVERIFY(m_pClient->MakeDir(spaced));
    QVERIFY(m_pClient->MakeDir(chinese));
    QVERIFY(QFileInfo(m_pRoot->filePath(QString::fromUtf8(chinese))).isDir());
    // Sorted as bytes: readme.txt comes before "two  spaces dir", and the UTF-8 name sorts last
    // because its first byte is above 0x7F. The double space must survive the listing parse.
    QCOMPARE(ListNames(*m_pClient), (QByteArrayList{"readme.txt", spaced, chinese}));

    QVERIFY(m_pClient->ChangeDir(chinese));
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, "/" + chinese);
    // An empty folder makes List fail and record "No files found", rather than succeed with no
    // entries.
    QVERIFY(!m_pClient->List()); // empty folder
    QVERIFY(m_sink.Errors().contains("No files found"));
    QVERIFY(m_pClient->ChangeDir("/"));

    QVERIFY(m_pClient->DeleteFile("readme.txt"));
    // A second delete of the same file must fail, since the server no longer has it.
    QVERIFY(!m_pClient->DeleteFile("readme.txt"));
    QVERIFY(m_pClient->RemoveDir(spaced));
    QVERIFY(m_pClient->RemoveDir(chinese));
    QCOMPARE(QDir(m_pRoot->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    QVERIFY(m_pClient->Logout());
    QVERIFY(!m_pClient->IsLoggedIn());
    // Logout reports the disconnect exactly once.
    QCOMPARE(m_sink.Events().count("disconnected"), 1);
}

void TestFtpClientPyFtpd::removeTree_data()
{
    // Reuses the passive/active rows.
    session_data();
}

void TestFtpClientPyFtpd::removeTree()
{
    QFETCH(bool, passive);
    const QDir root(m_pRoot->path());
    // Builds a tree with a space in a folder name, a CJK folder, an empty folder and a 100000-byte
    // file, plus keep, which must survive.
    QVERIFY(root.mkpath(QStringLiteral("top/mid one/深/")));
    QVERIFY(root.mkpath(QStringLiteral("top/empty")));
    QVERIFY(root.mkpath(QStringLiteral("keep")));
    Touch(root.filePath(QStringLiteral("top/a.txt")));
    Touch(root.filePath(QStringLiteral("top/mid one/b  c.txt")));
    Touch(root.filePath(QStringLiteral("top/mid one/深/檔案.bin")), QByteArray(100000, 'z'));
    Touch(root.filePath(QStringLiteral("keep/untouched")));

    QVERIFY(Connect(passive));
    // The second argument asks for recursive removal. Afterwards top is gone, keep is untouched,
    // and the working directory is back at the root.
    QVERIFY(m_pClient->RemoveDir("top", true));
    QVERIFY(!root.exists(QStringLiteral("top")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("keep/untouched"))));
    QByteArray dir;
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, QByteArray("/"));
}

// A folder q"z beside a folder q: the removal takes q"z whole and leaves q as it was.
void TestFtpClientPyFtpd::removeTreeWithQuoteBesideNamesake()
{
    const QDir root(m_pRoot->path());
    for (const char* folder : {"q\"z/a", "q\"z/b", "q/a", "q/b"})
        QVERIFY(root.mkpath(QString::fromUtf8(folder)));
    Touch(root.filePath(QStringLiteral("q\"z/b/f1")));
    Touch(root.filePath(QStringLiteral("q/b/important.txt")));

    QVERIFY(Connect(true));
    QVERIFY(m_pClient->RemoveDir("q\"z", true));
    QVERIFY(!root.exists(QStringLiteral("q\"z")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("q/b/important.txt"))));
    QVERIFY(root.exists(QStringLiteral("q/a")));
    QByteArray dir;
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, QByteArray("/"));
}

// pyftpdlib offers MLSD: the listed times are the files' own, to the second, also those that
// a long listing would write without a year or could not place.
void TestFtpClientPyFtpd::machineListingTimes()
{
    // The four times are one before 1970, one in 2037, and two at plus and minus 150 days from
    // now. The last two drop their seconds field: 12:34:56.789 becomes 12:34:00.789, and
    // toSecsSinceEpoch then discards the milliseconds.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QList<QPair<QString, QDateTime>> files = {
        {QStringLiteral("old"), QDateTime(QDate(1969, 12, 31), QTime(23, 0, 7), Qt::UTC)},
        {QStringLiteral("far"), QDateTime(QDate(2037, 6, 1), QTime(8, 30, 59), Qt::UTC)},
        {QStringLiteral("soon"), now.addDays(150).addSecs(-now.time().second())},
        {QStringLiteral("recent"), now.addDays(-150).addSecs(-now.time().second())},
    };
    for (const auto& [name, time] : files) {
        Touch(m_pRoot->filePath(name));
        QFile file(m_pRoot->filePath(name));
        // setFileTime needs an open file, hence ReadWrite after Touch has created it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    QVERIFY(Connect(true));
    // The client must have chosen MLSD with this server, and the "C:MLSD" event checked below
    // confirms the command went out.
    QVERIFY(m_pClient->UsesMlsd());
    QVERIFY(m_pClient->List());
    QHash<QByteArray, qint64> times;
    FtpFileInfo info;
    for (bool more = true; more;) {
        more = m_pClient->NextEntry(info);
        times.insert(info.m_szFullName, info.m_mtime);
    }
    // One entry per file: no duplicates and nothing extra.
    QCOMPARE(times.size(), files.size());
    for (const auto& [name, time] : files)
        QCOMPARE(times.value(name.toUtf8()), time.toSecsSinceEpoch());
    QVERIFY(m_sink.Events().contains("C:MLSD"));
}

void TestFtpClientPyFtpd::repeatedListings_data()
{
    session_data();
}

// The server may connect or close the data connection before the client looks for it.
void TestFtpClientPyFtpd::repeatedListings()
{
    QFETCH(bool, passive);
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("empty")));
    Touch(m_pRoot->filePath(QStringLiteral("f")));
    QVERIFY(Connect(passive));
    // Three identical rounds, so data-connection state left over from one listing would break the
    // next.
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(ListNames(*m_pClient), (QByteArrayList{"empty", "f"}));
        QVERIFY(m_pClient->ChangeDir("empty"));
        QVERIFY(!m_pClient->List());
        QVERIFY(m_pClient->ChangeDir("/"));
    }
    // Each round's empty listing adds exactly one error, and nothing else adds any.
    QCOMPARE(m_sink.Errors().count("No files found"), 3);
    QCOMPARE(m_sink.Errors().size(), 3);
}

void TestFtpClientPyFtpd::serverStopped()
{
    QVERIFY(Connect(true));
    // Drops the login events so that only what the server's death produces is compared.
    m_sink.Take();
    m_pServer->Kill();
    // QTRY_VERIFY keeps the event loop running until the client notices the closed connection.
    QTRY_VERIFY(!m_pClient->IsLoggedIn());
    QCOMPARE(m_sink.Take(), (QByteArrayList{"R:Connection with server closed.", "disconnected"}));
    // Once disconnected, SendRaw returns 0 and records "Not connected" instead of sending.
    QCOMPARE(m_pClient->SendRaw("NOOP"), 0);
    QCOMPARE(m_sink.Errors(), QByteArrayList{"Not connected"});
}

QTEST_GUILESS_MAIN(TestFtpClientPyFtpd)
#include "tst_ftpclient_pyftpd.moc"
