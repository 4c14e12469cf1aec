// The client end to end against a real FTP server (pyftpdlib), in passive and active mode.
#include "PyFtpServer.h"
#include "RecordingSink.h"
#include "ftp/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("s3cret-pw");

void Touch(const QString& path, const QByteArray& data = "x")
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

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
    void repeatedListings_data();
    void repeatedListings();
    void serverStopped();

private:
    bool Connect(bool passive);

    QTemporaryDir* m_pRoot = nullptr;
    CPyFtpServer* m_pServer = nullptr;
    CFtpClient* m_pClient = nullptr;
    RecordingSink m_sink;
};

void TestFtpClientPyFtpd::init()
{
    m_pRoot = new QTemporaryDir;
    QVERIFY(m_pRoot->isValid());
    m_pServer = new CPyFtpServer;
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
    m_pClient = new CFtpClient;
    m_pClient->SetEventSink(&m_sink);
    m_sink.Take();
}

void TestFtpClientPyFtpd::cleanup()
{
    delete m_pClient;
    delete m_pServer;
    delete m_pRoot;
}

bool TestFtpClientPyFtpd::Connect(bool passive)
{
    return m_pClient->Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), kPassword.toUtf8(),
                            m_pServer->Port(), passive);
}

void TestFtpClientPyFtpd::wrongPassword()
{
    QVERIFY(!m_pClient->Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), QByteArray("nope"),
                              m_pServer->Port(), true));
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
    QCOMPARE(ListNames(*m_pClient), (QByteArrayList{"readme.txt", spaced, chinese}));

    QVERIFY(m_pClient->ChangeDir(chinese));
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, "/" + chinese);
    QVERIFY(!m_pClient->List()); // empty folder
    QVERIFY(m_sink.Errors().contains("No files found"));
    QVERIFY(m_pClient->ChangeDir("/"));

    QVERIFY(m_pClient->DeleteFile("readme.txt"));
    QVERIFY(!m_pClient->DeleteFile("readme.txt"));
    QVERIFY(m_pClient->RemoveDir(spaced));
    QVERIFY(m_pClient->RemoveDir(chinese));
    QCOMPARE(QDir(m_pRoot->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());

    QVERIFY(m_pClient->Logout());
    QVERIFY(!m_pClient->IsLoggedIn());
    QCOMPARE(m_sink.Events().count("disconnected"), 1);
}

void TestFtpClientPyFtpd::removeTree_data()
{
    session_data();
}

void TestFtpClientPyFtpd::removeTree()
{
    QFETCH(bool, passive);
    const QDir root(m_pRoot->path());
    QVERIFY(root.mkpath(QStringLiteral("top/mid one/深/")));
    QVERIFY(root.mkpath(QStringLiteral("top/empty")));
    QVERIFY(root.mkpath(QStringLiteral("keep")));
    Touch(root.filePath(QStringLiteral("top/a.txt")));
    Touch(root.filePath(QStringLiteral("top/mid one/b  c.txt")));
    Touch(root.filePath(QStringLiteral("top/mid one/深/檔案.bin")), QByteArray(100000, 'z'));
    Touch(root.filePath(QStringLiteral("keep/untouched")));

    QVERIFY(Connect(passive));
    QVERIFY(m_pClient->RemoveDir("top", true));
    QVERIFY(!root.exists(QStringLiteral("top")));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("keep/untouched"))));
    QByteArray dir;
    QVERIFY(m_pClient->GetCurrentDir(dir));
    QCOMPARE(dir, QByteArray("/"));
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
    for (int round = 0; round < 3; ++round) {
        QCOMPARE(ListNames(*m_pClient), (QByteArrayList{"empty", "f"}));
        QVERIFY(m_pClient->ChangeDir("empty"));
        QVERIFY(!m_pClient->List());
        QVERIFY(m_pClient->ChangeDir("/"));
    }
    QCOMPARE(m_sink.Errors().count("No files found"), 3);
    QCOMPARE(m_sink.Errors().size(), 3);
}

void TestFtpClientPyFtpd::serverStopped()
{
    QVERIFY(Connect(true));
    m_sink.Take();
    m_pServer->Kill();
    QTRY_VERIFY(!m_pClient->IsLoggedIn());
    QCOMPARE(m_sink.Take(), (QByteArrayList{"R:Connection with server closed.", "disconnected"}));
    QCOMPARE(m_pClient->SendRaw("NOOP"), 0);
    QCOMPARE(m_sink.Errors(), QByteArrayList{"Not connected"});
}

QTEST_GUILESS_MAIN(TestFtpClientPyFtpd)
#include "tst_ftpclient_pyftpd.moc"
