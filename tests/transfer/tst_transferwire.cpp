// The engine against scripted and silent servers, where the exact replies and timing matter:
// refusals, time-outs, cancels while connecting, a refused restart, a server that goes away
// in the middle of the data, an upload's rename over its target and the clean-up after it,
// and who may connect back for active-mode data.
#include "ClosedPort.h"
#include "ControlRelay.h"
#include "RecordingDisplay.h"
#include "ScriptedFtpServer.h"
#include "TransferFixture.h"
#include "engine/TransferEngine.h"
#include "res/StringTable.h"

#include <QElapsedTimer>
#include <QRegularExpression>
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

// The clean-up on a connection of its own: a new login, then the temporary file's delete.
ScriptedFtpServer& ScriptCleanUp(ScriptedFtpServer& server)
{
    return ScriptLogin(server).expect("CWD /").reply("250 OK").expectAny().reply("250 Deleted.");
}

// The temporary name of the upload to `target` in a transcript, from its STOR line; empty when
// there is none that follows the naming rule: the target's bytes, ".coppice-", 16 hexadecimal
// digits, ".part".
QByteArray TempName(const QList<QByteArray>& transcript, const QByteArray& target)
{
    static const QRegularExpression kTail(QStringLiteral("^\\.coppice-[0-9a-f]{16}\\.part$"));
    for (const QByteArray& line : transcript) {
        if (line.startsWith("STOR " + target) &&
            kTail.match(QString::fromLatin1(line.mid(5 + target.size()))).hasMatch())
            return line.mid(5);
    }
    return {};
}

// A script's command lines with %T for the temporary name and %N for the target's.
QList<QByteArray> Fill(QList<QByteArray> lines, const QByteArray& temp, const QByteArray& name)
{
    for (QByteArray& line : lines)
        line.replace("%T", temp).replace("%N", name);
    return lines;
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
    void controlCharactersInLogin_data();
    void controlCharactersInLogin();
    void connectionRefused();
    void connectTimeout_data();
    void connectTimeout();
    void cancelWhileConnecting();
    void restartRefused();
    void serverGoneMidTransfer_data();
    void serverGoneMidTransfer();
    void uploadRename_data();
    void uploadRename();
    void uploadCancelRemovesTemp();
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
    TransferRequest request =
        LoopbackRequest(server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    request.login.strUserName = user;
    CTransferEngine engine(request);
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_CONNECT).arg("\n530 Login incorrect."));
    QCOMPARE(display.StatusIds(),
             (QList<int>{IDS_STATUS_RESOLVING, IDS_STATUS_RESOLVED, IDS_STATUS_CONNECTING}));
    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY(names(m_pLocal->path()).isEmpty());
}

void TestTransferWire::controlCharactersInLogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::newRow("CRLF in the password") << kUser << QStringLiteral("pw\r\nDELE important");
    QTest::newRow("CR in the password") << kUser << QStringLiteral("pw\rDELE important");
    QTest::newRow("LF in the account") << QStringLiteral("tester\nDELE important") << kPassword;
    QTest::newRow("NUL in the account") << QStringLiteral("tester") + QChar() + u'x' << kPassword;
}

void TestTransferWire::controlCharactersInLogin()
{
    // A line end in a typed account or password must not put a second command on the wire.
    QFETCH(QString, user);
    QFETCH(QString, password);
    ScriptedFtpServer server;
    server.reply("220 scripted").expectAny().reply("331 Password required").expectAny();
    server.setStepTimeout(500);
    QVERIFY(server.start());
    TransferRequest request =
        LoopbackRequest(server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    request.login.strUserName = user;
    request.login.strPassword = password;
    CTransferEngine engine(request);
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
    CTransferEngine engine(LoopbackRequest(closed.port(), true, "/f.bin",
                                           m_pLocal->filePath(QStringLiteral("f.bin"))));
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
    TransferRequest request =
        LoopbackRequest(server.port(), true, "/f.bin", m_pLocal->filePath(QStringLiteral("f.bin")));
    request.nConnectTimeoutMs = 400;
    CTransferEngine engine(request);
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
    CTransferEngine engine(LoopbackRequest(silent.serverPort(), true, "/f.bin",
                                           m_pLocal->filePath(QStringLiteral("f.bin"))));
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
    QVERIFY(names(m_pLocal->path()).isEmpty());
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
    QVERIFY(writeFile(localPath, "12345"));
    TransferRequest request = LoopbackRequest(server.port(), true, "/f.bin", localPath);
    request.nResumeOffset = 5;
    request.bPromptReplace = false;
    CTransferEngine engine(request);
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_RESTART_REPLY)
                                  .arg(QStringLiteral("502 REST not implemented here.")));
    // What was there before the restart stays.
    QCOMPARE(readFile(localPath), QByteArray("12345"));
    QVERIFY(!server.transcript().contains("RETR f.bin"));
}

namespace {

// What the server does with the data connection once it has answered 150.
enum class Data
{
    Part, // download: sends a third of the file; upload: closes it at once, mid-upload
    All   // download: sends the whole file; upload: reads until the client closes it
};

// Where a failed upload deletes its temporary file.
enum class CleanUp
{
    None,           // nothing to delete: a download, or a success
    SameConnection, // the control connection is still good
    NewConnection   // libcurl dropped it: a new login
};

} // namespace

void TestTransferWire::serverGoneMidTransfer_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<Data>("data");
    // After the data; empty: the control connection closes instead. Either way the server
    // answers nothing more, apart from the clean-up's delete, not even the goodbye.
    QTest::addColumn<QByteArray>("finalReply");
    QTest::addColumn<bool>("succeeds");
    QTest::addColumn<CleanUp>("cleanUp");

    const QByteArray aborted("426 Connection closed; transfer aborted.");
    const QByteArray localError("451 Local error in processing.");
    const QByteArray complete("226 Transfer complete.");
    QTest::newRow("download: part, then 426")
        << true << Data::Part << aborted << false << CleanUp::None;
    QTest::newRow("download: part, then both connections close")
        << true << Data::Part << QByteArray() << false << CleanUp::None;
    QTest::newRow("download: all, then the control connection closes without 226")
        << true << Data::All << QByteArray() << false << CleanUp::None;
    // The announced size is the only sign that the file is short.
    QTest::newRow("download: 226 after fewer bytes than SIZE")
        << true << Data::Part << complete << false << CleanUp::None;
    QTest::newRow("download: all, then 451")
        << true << Data::All << localError << false << CleanUp::None;
    QTest::newRow("download: all, then 226")
        << true << Data::All << complete << true << CleanUp::None;
    QTest::newRow("upload: part, then both connections close")
        << false << Data::Part << QByteArray() << false << CleanUp::NewConnection;
    QTest::newRow("upload: part, then 426")
        << false << Data::Part << aborted << false << CleanUp::NewConnection;
    QTest::newRow("upload: all, then 451")
        << false << Data::All << localError << false << CleanUp::SameConnection;
    QTest::newRow("upload: all, then 426")
        << false << Data::All << aborted << false << CleanUp::SameConnection;
    QTest::newRow("upload: all, then the control connection closes without 226")
        << false << Data::All << QByteArray() << false << CleanUp::NewConnection;
    QTest::newRow("upload: all, then 226")
        << false << Data::All << complete << true << CleanUp::None;
}

void TestTransferWire::serverGoneMidTransfer()
{
    QFETCH(bool, download);
    QFETCH(Data, data);
    QFETCH(QByteArray, finalReply);
    QFETCH(bool, succeeds);
    QFETCH(CleanUp, cleanUp);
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
            .expectAny() // the STOR of the temporary name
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
    if (!download && succeeds)
        server.expectAny().reply("350 Ready").expectAny().reply("250 Renamed.");
    if (cleanUp == CleanUp::SameConnection)
        server.expectAny().reply("250 Deleted.");
    QVERIFY(server.start());
    // A second login, if the transfer makes one, goes to this one.
    ScriptedFtpServer again;
    again.setStepTimeout(3000);
    if (cleanUp == CleanUp::NewConnection)
        ScriptCleanUp(again);
    QVERIFY(again.start());
    ControlRelay relay({server.port(), again.port()});
    QVERIFY(relay.start());

    const QString localPath = m_pLocal->filePath(QStringLiteral("f.bin"));
    const QByteArray before = download ? QByteArray("old target") : content;
    QVERIFY(writeFile(localPath, before));
    TransferRequest request = LoopbackRequest(relay.port(), download, "/f.bin", localPath);
    request.bPromptReplace = download; // the local question is answered yes
    CTransferEngine engine(request);
    RecordingDisplay display;
    // Well before libcurl's two minutes for an answer to QUIT.
    QVERIFY(RunToEnd(engine, display, 10000));

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY2(again.failures().isEmpty(), qPrintable(again.failures().join(u'\n')));
    QCOMPARE(display.DoneCount(), 1);
    const QString error = display.Error();
    if (succeeds) {
        QVERIFY2(!display.Failed(), qPrintable(error));
        QCOMPARE(readFile(localPath), content);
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
        QCOMPARE(readFile(localPath), before);
    }
    QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("f.bin")}); // no partial file
    if (!download && data == Data::All)
        QCOMPARE(server.receivedData().size(), content.size());
    if (download)
        return;
    // An upload stores under its temporary name; a failed one deletes it and renames nothing.
    const QByteArray temp = TempName(server.transcript(), "f.bin");
    QVERIFY2(!temp.isEmpty(), server.transcript().join('\n').constData());
    const QList<QByteArray> after =
        server.transcript().mid(server.transcript().indexOf("STOR " + temp) + 1);
    if (succeeds) {
        QCOMPARE(after.mid(0, 2), Fill({"RNFR %T", "RNTO %N"}, temp, "f.bin"));
        QCOMPARE(again.connectionCount(), 0);
        return;
    }
    QVERIFY(!after.contains("RNFR " + temp));
    if (cleanUp == CleanUp::SameConnection) {
        QCOMPARE(after.value(0), "DELE " + temp);
        QCOMPARE(again.connectionCount(), 0);
    } else {
        QVERIFY(again.waitForScriptEnd(5000));
        QCOMPARE(again.transcript().mid(0, 5),
                 Fill({"USER tester", "PASS " + kPassword.toUtf8(), "PWD", "CWD /", "DELE %T"},
                      temp, "f.bin"));
    }
}

namespace {

// How an upload whose rename the server refuses should end.
enum class End
{
    Replaced,  // the target holds the new file
    Declined,  // the user kept the target: failed, without a message
    KeptInTemp // the target was deleted, the rename failed anyway: a message naming both
};

} // namespace

void TestTransferWire::uploadRename_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("exists"); // the target, by its SIZE
    // After the STOR of the temporary name and its 226: command lines (%T the temporary name,
    // %N the target's) each with the server's reply. A STOR here moves the data again.
    QTest::addColumn<QList<QByteArray>>("exchange");
    QTest::addColumn<bool>("storeDirectly"); // the answer to the question, if it comes
    QTest::addColumn<QByteArray>("refusal"); // the reply the question shows; empty: no question
    QTest::addColumn<End>("end");

    const QByteArray big5("\xB8\xEA\xAE\xC6 f.bin"); // "資料 f.bin" in Big5: not UTF-8
    const QByteArray denied("550 Permission denied.");
    QTest::newRow("renamed over the target")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", "350 Ready", "RNTO %N", "250 Renamed."} << false
        << QByteArray() << End::Replaced;
    QTest::newRow("a Big5 name, renamed")
        << big5 << true << QList<QByteArray>{"RNFR %T", "350 Ready", "RNTO %N", "250 Renamed."}
        << false << QByteArray() << End::Replaced;
    QTest::newRow("a fresh name, renamed")
        << QByteArray("f.bin") << false
        << QList<QByteArray>{"RNFR %T", "350 Ready", "RNTO %N", "250 Renamed."} << false
        << QByteArray() << End::Replaced;
    QTest::newRow("RNFR refused, target kept")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", denied, "DELE %T", "250 Deleted."} << false << denied
        << End::Declined;
    QTest::newRow("RNFR refused, stored directly")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", denied, "DELE %T", "250 Deleted.",
                             "EPSV",    "229",  "STOR %N", "150 Ok to send data"}
        << true << denied << End::Replaced;
    // Servers that rename only onto a free name: the old file makes room for the whole new one.
    QTest::newRow("RNTO onto the existing name refused, target deleted first")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", "350 Ready",    "RNTO %N", "550 File exists.",
                             "DELE %N", "250 Deleted.", "RNFR %T", "350 Ready",
                             "RNTO %N", "250 Renamed."}
        << false << QByteArray() << End::Replaced;
    QTest::newRow("RNTO refused, no right to delete the target either")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", "350 Ready", "RNTO %N", "553 Not allowed.",
                             "DELE %N", denied,      "DELE %T", "250 Deleted."}
        << false << QByteArray("553 Not allowed.") << End::Declined;
    // Nothing to make room for.
    QTest::newRow("RNTO refused onto a fresh name")
        << QByteArray("f.bin") << false
        << QList<QByteArray>{"RNFR %T",          "350 Ready", "RNTO %N",
                             "553 Not allowed.", "DELE %T",   "250 Deleted."}
        << false << QByteArray("553 Not allowed.") << End::Declined;
    QTest::newRow("the rename fails after the target was deleted")
        << QByteArray("f.bin") << true
        << QList<QByteArray>{"RNFR %T", "350 Ready",     "RNTO %N", "550 File exists.",
                             "DELE %N", "250 Deleted.",  "RNFR %T", "350 Ready",
                             "RNTO %N", "451 Try later."}
        << false << QByteArray() << End::KeptInTemp;
}

void TestTransferWire::uploadRename()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, exists);
    QFETCH(QList<QByteArray>, exchange);
    QFETCH(bool, storeDirectly);
    QFETCH(QByteArray, refusal);
    QFETCH(End, end);
    const QByteArray content = RandomBytes(300000);

    ScriptedFtpServer server;
    ScriptLogin(server)
        .expect("CWD /")
        .reply("250 OK")
        .expect("TYPE I")
        .reply("200 Binary")
        .expect("SIZE " + name);
    if (exists)
        server.reply("213 7").expect("REST 0").reply("350 Restarting at 0");
    else
        server.reply("550 No such file.");
    const auto store = [&] {
        server.acceptData()
            .reply("150 Ok to send data")
            .readDataUntilClosed()
            .reply("226 Transfer complete.");
    };
    server.expect("EPSV").replyEpsv().expectAny(); // the STOR of the temporary name
    store();
    QList<QByteArray> commands;
    for (qsizetype i = 0; i + 1 < exchange.size(); i += 2) {
        commands.append(exchange.at(i));
        server.expectAny();
        if (exchange.at(i) == "EPSV") {
            server.replyEpsv();
        } else if (exchange.at(i).startsWith("STOR")) {
            store();
        } else {
            server.reply(exchange.at(i + 1));
        }
    }
    QVERIFY(server.start());

    const QString localPath = m_pLocal->filePath(QStringLiteral("up.bin"));
    QVERIFY(writeFile(localPath, content));
    CTransferEngine engine(LoopbackRequest(server.port(), false, '/' + name, localPath));
    RecordingDisplay display; // yes to replacing the target
    display.m_bAnswerDirect = storeDirectly;
    QVERIFY(RunToEnd(engine, display));
    QVERIFY(server.waitForScriptEnd());

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    const QList<QByteArray> transcript = server.transcript();
    const QByteArray temp = TempName(transcript, name);
    QVERIFY2(!temp.isEmpty(), transcript.join('\n').constData());
    const qsizetype nStore = transcript.indexOf("STOR " + temp);
    QCOMPARE(transcript.mid(nStore + 1, commands.size()), Fill(commands, temp, name));
    // Every byte of the file went each time it was stored.
    const int nStores = int(commands.count("STOR %N")) + 1;
    QCOMPARE(server.receivedData().size(), nStores * content.size());

    const QList<QPair<QByteArray, QString>> asked = display.DirectQuestions();
    if (refusal.isEmpty()) {
        QCOMPARE(asked.size(), 0);
    } else {
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first, '/' + temp);
        QCOMPARE(asked.first().second, QString::fromLatin1(refusal));
    }
    switch (end) {
    case End::Replaced:
        QVERIFY2(!display.Failed(), qPrintable(display.Error()));
        break;
    case End::Declined:
        QVERIFY(display.Failed());
        QCOMPARE(display.Error(), QString());
        break;
    case End::KeptInTemp:
        QVERIFY(display.Failed());
        QCOMPARE(display.Error(),
                 StringTable::Text(IDS_ERR_RENAME_AFTER_DELETE)
                     .arg(QStringLiteral("/f.bin"), QString::fromLatin1('/' + temp),
                          QStringLiteral("\n451 Try later.")));
        break;
    }
    QCOMPARE(readFile(localPath), content);
}

void TestTransferWire::uploadCancelRemovesTemp()
{
    // A cancel drops libcurl's connection in the middle of the data; the temporary file is
    // deleted over a new one, and nothing is renamed.
    ScriptedFtpServer server;
    server.setStepTimeout(3000);
    ScriptLogin(server)
        .expect("CWD /")
        .reply("250 OK")
        .expect("EPSV")
        .replyEpsv()
        .expect("TYPE I")
        .reply("200 Binary")
        .expectAny() // the STOR of the temporary name
        .acceptData()
        .reply("150 Ok to send data")
        .readDataUntilClosed();
    QVERIFY(server.start());
    ScriptedFtpServer again;
    ScriptCleanUp(again);
    QVERIFY(again.start());
    ControlRelay relay({server.port(), again.port()});
    QVERIFY(relay.start());

    const QString localPath = m_pLocal->filePath(QStringLiteral("up.bin"));
    const QByteArray content = RandomBytes(8 * 1048576);
    QVERIFY(writeFile(localPath, content));
    TransferRequest request = LoopbackRequest(relay.port(), false, "/f.bin", localPath);
    request.bPromptReplace = false;
    CTransferEngine engine(request);
    RecordingDisplay display;
    display.m_fnOnPercent = [&](int) { engine.Cancel(); };
    QVERIFY(RunToEnd(engine, display, 10000));
    QVERIFY(again.waitForScriptEnd());

    QVERIFY(!display.Failed());
    QCOMPARE(display.Error(), QString());
    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    QVERIFY2(again.failures().isEmpty(), qPrintable(again.failures().join(u'\n')));
    const QByteArray temp = TempName(server.transcript(), "f.bin");
    QVERIFY2(!temp.isEmpty(), server.transcript().join('\n').constData());
    QCOMPARE(server.transcript().last(), "STOR " + temp);
    QVERIFY(server.receivedData().size() < content.size());
    QCOMPARE(again.transcript().mid(0, 5),
             Fill({"USER tester", "PASS " + kPassword.toUtf8(), "PWD", "CWD /", "DELE %T"}, temp,
                  "f.bin"));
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
        QVERIFY(writeFile(localPath, "old target"));
    CTransferEngine engine(LoopbackRequest(server.port(), true, "/f.bin", localPath, false));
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
        QCOMPARE(readFile(localPath), content);
        return;
    }
    // A failure in plain words, not a cancel, and nothing of the stranger's kept.
    QVERIFY(display.Failed());
    QCOMPARE(display.Error(), StringTable::Text(IDS_ERR_DATA_PEER)
                                  .arg(QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.1")));
    QVERIFY(!engine.IsAborted());
    if (localExists) {
        QCOMPARE(readFile(localPath), QByteArray("old target"));
        QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("f.bin")});
    } else {
        QVERIFY(names(m_pLocal->path()).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestTransferWire)
#include "tst_transferwire.moc"
