// The engine against scripted and silent servers, where the exact replies and timing matter:
// refusals, time-outs, cancels while connecting and a refused restart.
#include "ClosedPort.h"
#include "RecordingDisplay.h"
#include "ScriptedFtpServer.h"
#include "TransferFixture.h"
#include "res/StringTable.h"
#include "transfer/TransferEngine.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferFixture;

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
    server.reply("220 scripted")
        .expect("USER tester")
        .reply("331 Password required")
        .expectAny()
        .reply("230 Logged in")
        .expect("PWD")
        .reply("257 \"/\" is the current folder")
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
    QVERIFY(WriteAll(localPath, "12345"));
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
    QCOMPARE(ReadAll(localPath), QByteArray("12345"));
    QVERIFY(!server.transcript().contains("RETR f.bin"));
}

QTEST_GUILESS_MAIN(TestTransferWire)
#include "tst_transferwire.moc"
