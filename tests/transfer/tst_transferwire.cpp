// The engine against scripted and silent servers, where the exact replies and timing matter:
// refusals, time-outs, cancels while connecting, a refused restart, a server that goes away
// in the middle of the data, and who may connect back for active-mode data.
#include "ClosedPort.h"
#include "RecordingDisplay.h"
#include "ScriptedFtpServer.h"
#include "TransferFixture.h"
#include "res/StringTable.h"
#include "transfer/TransferEngine.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferFixture;

namespace {

// The engine's login, up to the answer to its PWD.
ScriptedFtpServer& ScriptLogin(ScriptedFtpServer& server)
{
    return server.reply("220 scripted")
        .expect("USER tester")
        .reply("331 Password required")
        .expectAny()
        .reply("230 Logged in")
        .expect("PWD")
        .reply("257 \"/\" is the current folder");
}

} // namespace

class TestTransferWire : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loginRefused_data();
    void loginRefused();
    void controlCharactersInLogin();
    void connectionRefused();
    void connectTimeout_data();
    void connectTimeout();
    void cancelWhileConnecting();
    void restartRefused();
    void serverGoneMidTransfer_data();
    void serverGoneMidTransfer();
    void activeDataPeer_data();
    void activeDataPeer();

private:
    QTemporaryDir* m_pLocal = nullptr;
};

void TestTransferWire::init()
{
    m_pLocal = new QTemporaryDir;
    QVERIFY(m_pLocal->isValid());
}

void TestTransferWire::cleanup()
{
    delete m_pLocal;
}

void TestTransferWire::loginRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("userLine");
    QTest::newRow("named account") << kUser << QByteArray("USER tester");
    QTest::newRow("anonymous") << QString() << QByteArray("USER anonymous");
}

void TestTransferWire::loginRefused()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, userLine);
    ScriptedFtpServer server;
    server.reply("220 scripted")
        .expect(userLine)
        .reply("331 Password required")
        .expectAny()
        .reply("530 Login incorrect.");
    QVERIFY(server.start());
    CTransferEngine engine;
    Aim(engine, server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    engine.m_strUserName = user;
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_CONNECT).arg("\n530 Login incorrect."));
    QCOMPARE(display.StatusIds(),
             (QList<int>{IDS_STATUS_RESOLVING, IDS_STATUS_RESOLVED, IDS_STATUS_CONNECTING}));
    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY(Names(m_pLocal->path()).isEmpty());
}

void TestTransferWire::controlCharactersInLogin()
{
    // A line end in a typed password must not put a second command on the wire.
    ScriptedFtpServer server;
    server.reply("220 scripted").expectAny().reply("331 Password required").expectAny();
    server.setStepTimeout(500);
    QVERIFY(server.start());
    CTransferEngine engine;
    Aim(engine, server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    engine.m_strPassword = QStringLiteral("pw\r\nDELE important");
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    QVERIFY2(display.Error().startsWith(StringTable::Text(IDS_ERR_CONNECT).arg(QString())),
             qPrintable(display.Error()));
    QCOMPARE(server.transcript(), QList<QByteArray>());
}

void TestTransferWire::connectionRefused()
{
    const ClosedPort closed;
    CTransferEngine engine;
    Aim(engine, closed.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    QVERIFY2(display.Error().startsWith(StringTable::Text(IDS_ERR_CONNECT).arg(QString())),
             qPrintable(display.Error()));
    QVERIFY2(display.Error().endsWith(QStringLiteral("(7)")), qPrintable(display.Error()));
}

void TestTransferWire::connectTimeout_data()
{
    QTest::addColumn<bool>("greets");
    QTest::newRow("no greeting") << false;
    QTest::newRow("no answer to the password") << true;
}

void TestTransferWire::connectTimeout()
{
    QFETCH(bool, greets);
    ScriptedFtpServer server;
    server.setStepTimeout(3000);
    if (greets)
        server.reply("220 scripted").expect("USER tester").reply("331 Password").expectAny();
    else
        server.delay(3000);
    QVERIFY(server.start());
    CTransferEngine engine;
    Aim(engine, server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    engine.m_dwConnectTimeout = 400;
    RecordingDisplay display;
    QElapsedTimer timer;
    timer.start();
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    const QString error = display.Error();
    QVERIFY2(error.startsWith(StringTable::Text(IDS_ERR_CONNECT).arg(QString())) &&
                 error.endsWith(QStringLiteral("(28)")),
             qPrintable(error));
    QVERIFY2(timer.elapsed() >= 350 && timer.elapsed() < 2000,
             qPrintable(QString::number(timer.elapsed())));
}

void TestTransferWire::cancelWhileConnecting()
{
    // The kernel completes the connection into the backlog; nobody ever greets.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    CTransferEngine engine;
    Aim(engine, silent.serverPort(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    RecordingDisplay display;
    QSemaphore connecting;
    display.m_fnOnStatus = [&](int id) {
        if (id == IDS_STATUS_CONNECTING)
            connecting.release();
    };
    QVERIFY(engine.Start(&display));
    QVERIFY(connecting.tryAcquire(1, 5000));
    QTest::qSleep(300); // well inside the wait for the greeting
    QElapsedTimer timer;
    timer.start();
    engine.Cancel();
    QVERIFY(display.WaitDone(5000));
    QVERIFY2(timer.elapsed() < 1000, qPrintable(QString::number(timer.elapsed())));
    engine.Wait();

    QVERIFY(!display.Failed());
    QCOMPARE(display.Error(), QString());
    QVERIFY(Names(m_pLocal->path()).isEmpty());
}

void TestTransferWire::restartRefused()
{
    ScriptedFtpServer server;
    ScriptLogin(server)
        // the size request
        .expect("CWD /")
        .reply("250 OK")
        .expect("TYPE I")
        .reply("200 Binary")
        .expect("SIZE f.bin")
        .reply("213 10")
        .expect("REST 0")
        .reply("350 Restarting at 0")
        // the transfer
        .expect("EPSV")
        .replyEpsv()
        .expect("SIZE f.bin")
        .reply("213 10")
        .expect("REST 5")
        .reply("502 REST not implemented here.");
    QVERIFY(server.start());
    const QString localPath = m_pLocal->filePath(QStringLiteral("f.bin"));
    QVERIFY(WriteFile(localPath, "12345"));
    CTransferEngine engine;
    Aim(engine, server.port(), true, "/f.bin", localPath);
    engine.m_dwResumeOffset = 5;
    engine.m_bPromptReplace = false;
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_RESTART_REPLY)
                                  .arg(QStringLiteral("502 REST not implemented here.")));
    // What was there before the restart stays.
    QCOMPARE(ReadFile(localPath), QByteArray("12345"));
    QVERIFY(!server.transcript().contains("RETR f.bin"));
}

namespace {

// What the server does with the data connection once it has answered 150.
enum class Data
{
    Part, // download: sends a third of the file; upload: closes it at once, mid-upload
    All   // download: sends the whole file; upload: reads until the client closes it
};

} // namespace

void TestTransferWire::serverGoneMidTransfer_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<Data>("data");
    // After the data; empty: the control connection closes instead. Either way the server
    // answers nothing more, not even the goodbye.
    QTest::addColumn<QByteArray>("finalReply");
    QTest::addColumn<bool>("succeeds");

    const QByteArray aborted("426 Connection closed; transfer aborted.");
    const QByteArray localError("451 Local error in processing.");
    const QByteArray complete("226 Transfer complete.");
    QTest::newRow("download: part, then 426") << true << Data::Part << aborted << false;
    QTest::newRow("download: part, then both connections close")
        << true << Data::Part << QByteArray() << false;
    QTest::newRow("download: all, then the control connection closes without 226")
        << true << Data::All << QByteArray() << false;
    // The announced size is the only sign that the file is short.
    QTest::newRow("download: 226 after fewer bytes than SIZE")
        << true << Data::Part << complete << false;
    QTest::newRow("download: all, then 451") << true << Data::All << localError << false;
    QTest::newRow("download: all, then 226") << true << Data::All << complete << true;
    QTest::newRow("upload: part, then both connections close")
        << false << Data::Part << QByteArray() << false;
    QTest::newRow("upload: part, then 426") << false << Data::Part << aborted << false;
    QTest::newRow("upload: all, then 451") << false << Data::All << localError << false;
    QTest::newRow("upload: all, then 426") << false << Data::All << aborted << false;
    QTest::newRow("upload: all, then the control connection closes without 226")
        << false << Data::All << QByteArray() << false;
    QTest::newRow("upload: all, then 226") << false << Data::All << complete << true;
}

void TestTransferWire::serverGoneMidTransfer()
{
    QFETCH(bool, download);
    QFETCH(Data, data);
    QFETCH(QByteArray, finalReply);
    QFETCH(bool, succeeds);
    // An upload large enough to be still on its way when the server closes.
    const QByteArray content = RandomBytes(download ? 200000 : 8 * 1048576);
    const QByteArray size = QByteArray::number(content.size());

    ScriptedFtpServer server;
    server.setStepTimeout(3000);
    ScriptLogin(server).expect("CWD /").reply("250 OK");
    if (download) {
        server.expect("TYPE I")
            .reply("200 Binary")
            .expect("SIZE f.bin")
            .reply("213 " + size)
            .expect("REST 0")
            .reply("350 Restarting at 0")
            .expect("EPSV")
            .replyEpsv()
            .expect("SIZE f.bin")
            .reply("213 " + size)
            .expect("RETR f.bin")
            .acceptData()
            .reply("150 Opening data connection")
            .sendData(data == Data::All ? content : content.left(content.size() / 3))
            .closeData();
    } else {
        server.expect("EPSV")
            .replyEpsv()
            .expect("TYPE I")
            .reply("200 Binary")
            .expect("STOR f.bin")
            .acceptData()
            .reply("150 Ok to send data");
        if (data == Data::All)
            server.readDataUntilClosed();
        else
            server.closeData();
    }
    if (finalReply.isEmpty())
        server.closeControl();
    else
        server.reply(finalReply);
    QVERIFY(server.start());

    const QString localPath = m_pLocal->filePath(QStringLiteral("f.bin"));
    const QByteArray before = download ? QByteArray("old target") : content;
    QVERIFY(WriteFile(localPath, before));
    CTransferEngine engine;
    Aim(engine, server.port(), download, "/f.bin", localPath);
    engine.m_bPromptReplace = download; // the local question is answered yes
    RecordingDisplay display;
    // Well before libcurl's two minutes for an answer to QUIT.
    QVERIFY(RunToEnd(engine, display, 10000));

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QCOMPARE(display.DoneCount(), 1);
    const QString error = display.Error();
    if (succeeds) {
        QVERIFY2(!display.Failed(), qPrintable(error));
        QCOMPARE(ReadFile(localPath), content);
        // Not waited for, but still said.
        QTRY_COMPARE_WITH_TIMEOUT(server.transcript().last(), QByteArray("QUIT"), 2000);
    } else {
        QVERIFY(display.Failed());
        QVERIFY2(error.startsWith(Prefix(download ? IDS_ERR_TRANSFER : IDS_ERR_UPLOAD)),
                 qPrintable(error));
        // A refusal after all the data is told in the server's own words.
        if (data == Data::All && (finalReply.startsWith('4') || finalReply.startsWith('5')))
            QVERIFY2(error.endsWith(u'\n' + QString::fromLatin1(finalReply)), qPrintable(error));
        // The old target stays whole; an upload's source is only read.
        QCOMPARE(ReadFile(localPath), before);
    }
    QCOMPARE(Names(m_pLocal->path()), QStringList{QStringLiteral("f.bin")}); // no partial file
    if (!download && data == Data::All)
        QCOMPARE(server.receivedData().size(), content.size());
}

void TestTransferWire::activeDataPeer_data()
{
    QTest::addColumn<bool>("stranger"); // the data connection comes from 127.0.0.2
    QTest::addColumn<bool>("localExists");
    QTest::newRow("from the server") << false << false;
    QTest::newRow("from another address, no local file") << true << false;
    QTest::newRow("from another address, over a local file") << true << true;
}

void TestTransferWire::activeDataPeer()
{
    // libcurl 7.88 takes any connection to its PORT listener as the data connection.
    QFETCH(bool, stranger);
    QFETCH(bool, localExists);
    QTcpSocket intruder;
    if (stranger && !intruder.bind(QHostAddress(QStringLiteral("127.0.0.2"))))
        QSKIP("this machine cannot use 127.0.0.2 as a source address");
    const QByteArray content("the server's file");
    const QByteArray size = QByteArray::number(content.size());
    ScriptedFtpServer server;
    ScriptLogin(server)
        .expect("CWD /")
        .reply("250 OK")
        .expect("TYPE I")
        .reply("200 Binary")
        .expect("SIZE f.bin")
        .reply("213 " + size)
        .expect("REST 0")
        .reply("350 Restarting at 0")
        .expectAny() // EPRT or PORT
        .reply("200 PORT command successful")
        .expect("SIZE f.bin")
        .reply("213 " + size)
        .expect("RETR f.bin")
        .reply("150 Opening data connection");
    if (stranger) // by then a client that took the stranger's file would wait for this
        server.delay(1000).reply("226 Transfer complete.");
    else
        server.connectData().sendData(content).closeData().reply("226 Transfer complete.");
    QVERIFY(server.start());

    const QString localPath = m_pLocal->filePath(QStringLiteral("f.bin"));
    if (localExists)
        QVERIFY(WriteFile(localPath, "old target"));
    CTransferEngine engine;
    Aim(engine, server.port(), true, "/f.bin", localPath, false);
    RecordingDisplay display;
    QVERIFY(engine.Start(&display));
    if (stranger) {
        // Connects to where the client listens, from elsewhere, once it waits for the data.
        QTRY_VERIFY_WITH_TIMEOUT(server.transcript().contains("RETR f.bin"), 10000);
        const QByteArray port = server.transcript().at(server.transcript().size() - 3);
        QVERIFY2(port.startsWith("EPRT ") && port.size() > 5, port.constData());
        const QList<QByteArray> parts = port.mid(5).split(port.at(5)); // |1|address|port|
        QVERIFY2(parts.size() == 5, port.constData());
        intruder.connectToHost(QHostAddress::LocalHost, parts.at(3).toUShort());
        QVERIFY(intruder.waitForConnected(5000));
        // A whole file of the right size, sent at once, whether or not the client takes it.
        intruder.write(QByteArray(content.size(), 'X'));
        intruder.flush();
        intruder.disconnectFromHost();
    }
    QVERIFY(display.WaitDone(10000));
    engine.Wait();

    if (!stranger) {
        QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
        QVERIFY2(!display.Failed(), qPrintable(display.Error()));
        QCOMPARE(ReadFile(localPath), content);
        return;
    }
    // A failure in plain words, not a cancel, and nothing of the stranger's kept.
    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_DATA_PEER)
                                  .arg(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")));
    QVERIFY(!engine.IsAborted());
    if (localExists) {
        QCOMPARE(ReadFile(localPath), QByteArray("old target"));
        QCOMPARE(Names(m_pLocal->path()), QStringList{QStringLiteral("f.bin")});
    } else {
        QVERIFY(Names(m_pLocal->path()).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTransferWire)
#include "tst_transferwire.moc"
