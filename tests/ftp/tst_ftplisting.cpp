// Data connections, listings and the recursive removal, on the wire against a scripted server.
#include "ClosedPort.h"
#include "ScriptedSession.h"

#include <QElapsedTimer>
#include <QTest>

namespace {

const QByteArray kListing = "total 3\r\n"
                            "drwxr-xr-x 2 o g 4096 Mar 17 2021 pub\r\n"
                            "-rw-r--r-- 1 o g 12 Jan 5 2020 two  spaces.txt\r\n"
                            "-rw-r--r-- 1 o g 7 Jan 5 2020 last\r\n";

// Collects every entry name after a successful List. NextEntry hands back the last entry on the
// same call that returns false, so the name is appended after each call, including the false one.
// With kListing the calls return true ("pub"), true ("two  spaces.txt") and false ("last"), which
// gives three names.
QByteArrayList listedNames(CFtpClient& client)
{
    QByteArrayList names;
    FtpFileInfo info;
    bool more = true;
    while (more) {
        more = client.NextEntry(info);
        names.append(info.m_szFullName);
    }
    return names;
}

// The events with the variable passive reply's text cut to its code.
QByteArrayList Normalised(QByteArrayList events)
{
    // PASV and EPSV replies carry a port that changes from run to run. Cutting the text to its
    // code makes the expected events fixed: "R:227 Entering Passive Mode (...)" becomes "R:227".
    for (QByteArray& e : events) {
        if (e.startsWith("R:227 ") || e.startsWith("R:229 "))
            e.truncate(5);
    }
    return events;
}

// A one-byte file entry in the long listing form. The name is everything after the date, so it may
// hold spaces or odd bytes, and the line ends with CRLF.
QByteArray FileLine(const QByteArray& name)
{
    return "-rw-r--r-- 1 o g 1 Jan 5 2020 " + name + "\r\n";
}

// The same listing form as FileLine, but with the "d" type letter, so the client takes the entry
// for a folder.
QByteArray DirLine(const QByteArray& name)
{
    return "drwxr-xr-x 2 o g 0 Jan 5 2020 " + name + "\r\n";
}

// Appends one passive listing exchange to the script.
void ScriptList(ScriptedFtpServer& server, const QByteArray& data)
{
    // A passive listing in the order the client sends it: TYPE A, then PASV, then LIST. The server
    // takes the data connection only after its 150, sends the bytes, closes the data side, and
    // only then sends 226.
    server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    server.expect("LIST").reply("150 ok").acceptData().sendData(data).closeData();
    server.reply("226 done");
}

} // namespace

// Each test builds its own ScriptedSession, scripts the server's side of the dialogue in the order
// the client must follow, and then drives the client against it.
class TestFtpListing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passiveListing();
    void activeListing();
    void listingBytes_data();
    void listingBytes();
    void emptyFolder();
    void listRefused();
    void pasvAddressIsIgnored();
    void pasvInvalid_data();
    void pasvInvalid();
    void silentDataConnectionTimesOut();
    void hostileListingEndsListing_data();
    void hostileListingEndsListing();
    void dataPortRefuses();
    void closeWith421AtEveryStep_data();
    void closeWith421AtEveryStep();
    void activeServerNeverConnects();
    void activeServerConnectsEarly();
    void serverClosesMidListing();
    void nextEntry();
    void machineListing();
    void extendedPassiveOnIpv6();
    void removeTree();
    void removeTreeStaysInTree_data();
    void removeTreeStaysInTree();
    void removeTreeSkipsUnsafeNames();
    void removeTreeStopsOnFailure();
    void removeTreeGoesBackFromDepth();
};

void TestFtpListing::passiveListing()
{
    ScriptedSession s;
    s.ScriptLogin();
    ScriptList(s.server, kListing);
    QVERIFY(s.Login());
    QVERIFY(s.client.List());
    // The "total 3" line is neither logged as an "L:" event nor listed. Every other listing line
    // is logged before the closing 226 is read.
    QCOMPARE(Normalised(s.sink.Take()),
             (QByteArrayList{"C:TYPE A", "R:200 ok", "C:PASV", "R:227", "C:LIST", "R:150 ok",
                             "L:drwxr-xr-x 2 o g 4096 Mar 17 2021 pub",
                             "L:-rw-r--r-- 1 o g 12 Jan 5 2020 two  spaces.txt",
                             "L:-rw-r--r-- 1 o g 7 Jan 5 2020 last", "R:226 done"}));
    QCOMPARE(listedNames(s.client), (QByteArrayList{"pub", "two  spaces.txt", "last"}));
    QCOMPARE(s.client.PasvPort(), -1); // the data connection is closed again
    QVERIFY(s.server.failures().isEmpty());
}

// Login(false) runs without PASV. The script takes any command after TYPE A as the port command,
// and the server opens the data connection itself after its 150.
void TestFtpListing::activeListing()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expectAny().reply("200 PORT ok");
    s.server.expect("LIST /pub").reply("150 ok").connectData().sendData(kListing).closeData();
    s.server.reply("226 done");
    QVERIFY(s.Login(false));
    QVERIFY(s.client.List(QByteArray("/pub")));
    // The second command after login, after TYPE A, is the port command.
    const QByteArray port = s.AfterLogin().value(1);
    QVERIFY2(port.startsWith("PORT 127,0,0,1,"), port.constData());
    const QByteArrayList parts = port.mid(5).split(',');
    QCOMPARE(parts.size(), 6);
    // The port is the fifth field times 256 plus the sixth. For example, "PORT 127,0,0,1,19,137"
    // gives 19*256+137 = 5001.
    QVERIFY(parts[4].toInt() * 256 + parts[5].toInt() > 0);
    QCOMPARE(listedNames(s.client), (QByteArrayList{"pub", "two  spaces.txt", "last"}));
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));
}

void TestFtpListing::listingBytes_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArrayList>("names");

    // Bytes after the last CRLF never become an entry, even when the server closes the data
    // connection.
    QTest::newRow("last line without CRLF dropped")
        << QByteArray(FileLine("a") + "-rw-r--r-- 1 o g 1 Jan 5 2020 partial")
        << QByteArrayList{"a"};
    // Only CRLF ends a line, so a bare LF stays inside the name.
    QTest::newRow("bare LF does not end a line")
        << QByteArray("-rw-r--r-- 1 o g 1 Jan 5 2020 a\nb\r\n") << QByteArrayList{"a\nb"};
    // The summary line is matched without regard to case.
    QTest::newRow("TOTAL in capitals skipped")
        << QByteArray("TOTAL 9\r\n" + FileLine("a")) << QByteArrayList{"a"};
    // An empty line between CRLFs still counts as an entry, with an empty name.
    QTest::newRow("empty line is an entry")
        << QByteArray(FileLine("a") + "\r\n") << QByteArrayList{"a", ""};
    // The length is given because the literal holds a NUL, which would otherwise end the array at
    // the NUL. Counting gives 31 bytes up to "a", then the NUL, "b" and CRLF: 35.
    QTest::newRow("NUL dropped") << QByteArray("-rw-r--r-- 1 o g 1 Jan 5 2020 a\0b\r\n", 35)
                                 << QByteArrayList{"ab"};
    // An empty expected list means only the count is checked, as in the branch below.
    QTest::newRow("many lines") << FileLine("x").repeated(5000) << QByteArrayList{};
}

void TestFtpListing::listingBytes()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArrayList, names);
    ScriptedSession s;
    s.ScriptLogin();
    ScriptList(s.server, data);
    QVERIFY(s.Login());
    QVERIFY(s.client.List());
    const QByteArrayList got = listedNames(s.client);
    // For "many lines", 5000 CRLFs must give 5000 entries.
    if (names.isEmpty())
        QCOMPARE(got.size(), data.count("\r\n"));
    else
        QCOMPARE(got, names);
}

void TestFtpListing::emptyFolder()
{
    ScriptedSession s;
    s.ScriptLogin();
    ScriptList(s.server, "total 0\r\n");
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    // A listing with only its summary line makes List fail. The error comes before the 226 in the
    // events, and no entry is kept.
    QVERIFY(!s.client.List());
    const QByteArrayList events = s.sink.Take();
    QCOMPARE(events.mid(events.size() - 2), (QByteArrayList{"E:No files found", "R:226 done"}));
    FtpFileInfo info;
    QVERIFY(!s.client.NextEntry(info));
    QCOMPARE(s.client.SendRaw("NOOP"), 200); // the closing reply was read in its turn
}

void TestFtpListing::listRefused()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    s.server.expect("LIST").reply("550 No access").expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    // A 550 to LIST makes List fail without an error event. The reply alone tells the caller, and
    // the NOOP reply below shows that nothing is left unread.
    QVERIFY(!s.client.List());
    QVERIFY(s.sink.Errors().isEmpty());
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
}

void TestFtpListing::pasvAddressIsIgnored()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV");
    // Names a foreign host; the real listener's port stays in the last two numbers.
    s.server.replyPasv("227 Entering Passive Mode (10,99,1,2,%3).");
    s.server.expect("LIST").reply("150 ok").acceptData().sendData(kListing).closeData();
    s.server.reply("226 done");
    QVERIFY(s.Login());
    QVERIFY(s.client.List());
    // The data connection reached the server from loopback: the client connected to the control
    // host, not to the address named in the reply.
    QCOMPARE(s.server.lastDataPeer(), QHostAddress(QHostAddress::LocalHost));
}

void TestFtpListing::pasvInvalid_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Each row is a malformed 227: the wrong count of numbers, a number over 255, or port zero.
    QTest::newRow("five numbers") << QByteArray("227 Entering Passive Mode (127,0,0,1,200).");
    QTest::newRow("seven numbers") << QByteArray("227 Entering Passive Mode (127,0,0,1,1,2,3).");
    QTest::newRow("over 255") << QByteArray("227 Entering Passive Mode (127,0,0,1,300,2).");
    QTest::newRow("port zero") << QByteArray("227 Entering Passive Mode (127,0,0,1,0,0).");
}

void TestFtpListing::pasvInvalid()
{
    QFETCH(QByteArray, reply);
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").reply(reply);
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    // List fails with one error and sends no LIST. The transcript below shows that the session
    // goes straight on to NOOP.
    QVERIFY(!s.client.List());
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Invalid PASV response"});
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    QCOMPARE(s.AfterLogin(), (QList<QByteArray>{"TYPE A", "PASV", "NOOP"}));
}

void TestFtpListing::silentDataConnectionTimesOut()
{
    // The timeout is 500 ms. The server keeps the data connection open and silent, and answers 426
    // only after 700 ms.
    ScriptedSession s(500);
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    s.server.expect("LIST").reply("150 ok").acceptData().sendData(FileLine("a"));
    s.server.delay(700).reply("426 aborted");
    QVERIFY(s.Login());
    QElapsedTimer timer;
    timer.start();
    // Only the line sent before the silence is kept. The closing 426 is still read, as the last
    // event shows.
    QVERIFY(s.client.List()); // what arrived counts
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(s.sink.Errors().contains("Data connection timed out"));
    QCOMPARE(listedNames(s.client), QByteArrayList{"a"});
    QCOMPARE(s.sink.Events().last(), QByteArray("R:426 aborted"));
}

// Listings that would grow without end or never finish: the listing ends with one error, its
// entries are dropped, and the session goes on.
void TestFtpListing::hostileListingEndsListing_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("dripMs"); // a line at this pace after the data, 0: none
    QTest::addColumn<QByteArray>("error");

    // Three times the line bound with no CRLF at all, so the client must stop buffering.
    QTest::newRow("no line end") << QByteArray(3 * CFtpClient::kMaxListingLine, 'x') << 0
                                 << QByteArray("Listing line too long");
    // The name alone fills the bound, so the whole line is longer than it.
    QTest::newRow("line too long") << FileLine(QByteArray(CFtpClient::kMaxListingLine, 'n')) << 0
                                   << QByteArray("Listing line too long");
    // Fifteen more lines follow at 100 ms apart, about 1.5 s in all, against the overall timeout
    // of 1000 ms set in the test.
    QTest::newRow("dripped for ever") << FileLine("a") << 100 << QByteArray("Listing timed out");
}

void TestFtpListing::hostileListingEndsListing()
{
    QFETCH(QByteArray, data);
    QFETCH(int, dripMs);
    QFETCH(QByteArray, error);
    ScriptedSession s;
    // Only the dripping row needs the overall deadline. The other rows end on the line bound.
    if (dripMs > 0)
        s.client.SetOverallTimeout(1000);
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    s.server.expect("LIST").reply("150 ok").acceptData().sendData(data);
    // The drip outlasts the listing's deadline, not the closing reply's.
    for (int i = 0; dripMs > 0 && i < 15; ++i)
        s.server.delay(dripMs).sendData(FileLine("b"));
    // The data side closes and 426 is sent only after all the data rows, so the client must have
    // given up on the bound or the deadline first.
    s.server.closeData().reply("426 aborted").expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!s.client.List());
    QVERIFY(timer.elapsed() < 5000);
    // Joining the errors with '|' and comparing to one message checks that exactly one error was
    // raised.
    QCOMPARE(s.sink.Errors().join('|'), error);
    FtpFileInfo info;
    // After a failed listing no entry is handed out, even one that arrived before the failure.
    QVERIFY(!s.client.NextEntry(info));
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
}

void TestFtpListing::dataPortRefuses()
{
    ClosedPort closed;
    const int port = closed.port();
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV");
    // The reply points the client at the port that ClosedPort reports, split as port/256 and
    // port%256. For example, 5001 is sent as "19,137".
    s.server.reply("227 Entering Passive Mode (127,0,0,1," + QByteArray::number(port / 256) + ',' +
                   QByteArray::number(port % 256) + ").");
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    QVERIFY(!s.client.List());
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Failed to create data connection"});
    // No LIST is sent once the data connection fails: the next command the server sees is NOOP.
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
}

// A server may give up with 421 and close at any step of a connect and listing: the session
// ends once, nothing hangs, and the client is ready for a new login.
void TestFtpListing::closeWith421AtEveryStep_data()
{
    QTest::addColumn<int>("step");
    // The row number is the step at which the server answers 421 and closes. Step 8, "data", is
    // one past the dialogue and is handled after the loop.
    const char* const steps[] = {"greeting", "USER", "PASS", "SYST", "FEAT",
                                 "TYPE",     "PASV", "LIST", "data"};
    for (int i = 0; i < int(std::size(steps)); ++i)
        QTest::newRow(steps[i]) << i;
}

void TestFtpListing::closeWith421AtEveryStep()
{
    QFETCH(int, step);
    ScriptedSession s(2000);
    // An empty command means nothing is expected before the reply, as with the greeting. The empty
    // PASV reply is left to replyPasv, which fills in the real port.
    const QList<QPair<QByteArray, QByteArray>> dialogue = {
        {"", "220 Ready"},    {"USER bob", "331 pw"},    {"PASS pw", "230 ok"},
        {"SYST", "215 UNIX"}, {"FEAT", "211 none"},      {"TYPE A", "200 ok"},
        {"PASV", ""},         {"LIST", "150 here it is"}};
    // Scripts the normal exchanges up to the chosen step and replaces that step's reply with 421
    // and a close. Step 2, for example, expects USER, replies 331, expects PASS, then sends 421
    // and closes.
    for (int i = 0; i < int(dialogue.size()) && i <= step; ++i) {
        if (!dialogue[i].first.isEmpty())
            s.server.expect(dialogue[i].first);
        if (i == step) {
            s.server.reply("421 Service not available, closing control connection.");
            s.server.closeControl();
            break;
        }
        if (dialogue[i].first == "PASV")
            s.server.replyPasv();
        else
            s.server.reply(dialogue[i].second);
    }
    // Step 8 runs the whole dialogue through 150. The server then takes the data connection, sends
    // one line, and closes the control connection 50 ms later without closing the data side.
    if (step == int(dialogue.size())) // mid-listing
        s.server.acceptData().sendData(FileLine("a")).delay(50).closeControl();
    QVERIFY(s.server.start());
    QElapsedTimer timer;
    timer.start();
    const bool loggedIn =
        s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), s.server.port(), true);
    if (loggedIn)
        s.client.List();
    QVERIFY(timer.elapsed() < 5000);
    // A close that follows a complete reply is noticed once the client is idle again.
    QTRY_VERIFY_WITH_TIMEOUT(!s.client.IsLoggedIn(), 2000);
    // However the close is noticed, by the 421, by the control socket ending, or both, the closing
    // event and "disconnected" each come at most once.
    QVERIFY(s.sink.Events().count("R:Connection with server closed.") <= 1);
    QVERIFY(s.sink.Events().count("disconnected") <= 1);
    QCOMPARE(s.sink.Events().count("connected"), step >= 3 ? 1 : 0); // 230 came before SYST
    QCOMPARE(s.client.SendRaw("NOOP"), 0);                           // not connected, nothing hangs
}

void TestFtpListing::activeServerNeverConnects()
{
    // With a 400 ms timeout the server takes the port command and answers LIST, but never connects
    // back.
    ScriptedSession s(400);
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expectAny().reply("200 ok");
    s.server.expect("LIST").reply("150 ok");
    QVERIFY(s.Login(false));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!s.client.List());
    // Failing takes at least about the timeout. The 350 ms lower bound leaves room for timer
    // granularity.
    QVERIFY(timer.elapsed() >= 350);
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Failed to create data connection"});
}

// Some servers connect as soon as PORT arrives and may be done before LIST is answered.
void TestFtpListing::activeServerConnectsEarly()
{
    ScriptedSession s(2000);
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expectAny().reply("200 connected");
    // The listing is sent and closed, then the server waits 200 ms, all before LIST arrives.
    s.server.connectData().sendData(FileLine("early")).closeData().delay(200);
    // 125 then 226 follow at once. The client must pair them with the data it already holds, and
    // not wait for a connection that is over.
    s.server.expect("LIST").reply("125 already open").reply("226 done");
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login(false));
    QVERIFY(s.client.List());
    QCOMPARE(listedNames(s.client), QByteArrayList{"early"});
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    QVERIFY(s.sink.Errors().isEmpty());
}

void TestFtpListing::serverClosesMidListing()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    // One line is sent and the data connection stays open. The control connection closes 100 ms
    // later, with no closing reply.
    s.server.expect("LIST").reply("150 ok").acceptData().sendData(FileLine("a"));
    s.server.delay(100).closeControl();
    QVERIFY(s.Login());
    s.client.List();
    // The client notices the lost control connection during List, logs out, and reports the
    // session's end once.
    QVERIFY(!s.client.IsLoggedIn());
    QVERIFY(s.sink.Events().contains("R:Connection with server closed."));
    QCOMPARE(s.sink.Events().count("disconnected"), 1);
}

void TestFtpListing::nextEntry()
{
    ScriptedSession s;
    s.ScriptLogin();
    ScriptList(s.server, kListing);
    QVERIFY(s.Login());
    QVERIFY(s.client.List());
    FtpFileInfo info;
    QVERIFY(s.client.NextEntry(info));
    QCOMPARE(info.m_szFullName, QByteArray("pub"));
    QVERIFY(info.IsDirectory());
    QVERIFY(s.client.NextEntry(info));
    // The third call returns false yet fills info with the last entry. Only a call after that
    // leaves info untouched.
    QVERIFY(!s.client.NextEntry(info));
    QCOMPARE(info.m_szFullName, QByteArray("last"));
    info.m_szFullName = "untouched";
    QVERIFY(!s.client.NextEntry(info));
    QCOMPARE(info.m_szFullName, QByteArray("untouched"));
}

// A server that names MLST among its features is listed with MLSD: exact times, sizes and
// types, the folder itself and its parent left out, every line still logged.
void TestFtpListing::machineListing()
{
    ScriptedSession s;
    s.server.reply("220 Ready").expect("USER bob").reply("331 pw").expect("PASS pw");
    s.server.reply("230 in").expect("SYST").reply("215 Windows_NT").expect("FEAT");
    // The multi-line FEAT reply naming MLST is what makes the client send MLSD instead of LIST
    // below.
    s.server.reply("211-Features:").reply(" MLST type*;size*;modify*;").reply("211 End");
    // The first two lines are the folder itself (cdir) and its parent (pdir). A folder named
    // "total 3" must not be taken for a summary line. The size, 5368709120, is beyond 32 bits.
    const QByteArray data = "type=cdir;modify=20260105123400; /pub\r\n"
                            "type=pdir;modify=20260105123400; ..\r\n"
                            "type=dir;modify=20210317000000; total 3\r\n"
                            "type=file;size=5368709120;modify=20260105123400;  two  spaces\r\n";
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    s.server.expect("MLSD").reply("150 ok").acceptData().sendData(data).closeData();
    s.server.reply("226 done");
    QVERIFY(s.Login());
    QVERIFY(s.client.List());
    // Waits until the server has used its whole script before its failures are checked.
    QVERIFY(s.server.waitForScriptEnd());
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));

    // Two slots because the second call returns false but still fills its argument with the last
    // entry.
    std::vector<FtpFileInfo> entries(2);
    QVERIFY(s.client.NextEntry(entries[0]));
    QVERIFY(!s.client.NextEntry(entries[1]));
    QCOMPARE(entries[0].m_szFullName, QByteArray("total 3"));
    QVERIFY(entries[0].IsDirectory());
    QCOMPARE(entries[0].m_mtime,
             QDateTime(QDate(2021, 3, 17), QTime(0, 0), Qt::UTC).toSecsSinceEpoch());
    // Only the single space after the last fact's ";" separates facts from name, so the name keeps
    // its second leading space.
    QCOMPARE(entries[1].m_szFullName, QByteArray(" two  spaces"));
    QCOMPARE(entries[1].m_size, 5368709120LL);
    const QByteArrayList& events = s.sink.Events();
    // All four data lines are logged, including the cdir and pdir lines that are left out of the
    // entries.
    QCOMPARE(std::count_if(events.begin(), events.end(),
                           [](const QByteArray& e) { return e.startsWith("L:"); }),
             4);
}

void TestFtpListing::extendedPassiveOnIpv6()
{
    // Runs the same listing over IPv6 loopback, once passive and once active.
    for (bool passive : {true, false}) {
        ScriptedSession s;
        s.server.setListenAddress(QHostAddress::LocalHostIPv6);
        s.ScriptLogin();
        s.server.expect("TYPE A").reply("200 ok");
        if (passive) {
            // On an IPv6 connection the client asks for EPSV instead of PASV.
            s.server.expect("EPSV").replyPasv();
            s.server.expect("LIST").reply("150 ok").acceptData();
        } else {
            s.server.expectAny().reply("200 ok");
            s.server.expect("LIST").reply("150 ok").connectData();
        }
        s.server.sendData(kListing).closeData().reply("226 done");
        QVERIFY(s.server.start());
        QVERIFY(
            s.client.Login("::1", QByteArray("bob"), QByteArray("pw"), s.server.port(), passive));
        QVERIFY(s.client.List());
        if (!passive)
            QVERIFY(s.server.transcript().value(5).startsWith("EPRT |2|::1|"));
        QCOMPARE(listedNames(s.client).size(), 3);
    }
}

// a/ holds f1, b/ (which holds f2) and f3: files go first, then folders depth-first. Each
// folder is entered with CWD and left with CDUP, and PWD confirms every step.
void TestFtpListing::removeTree()
{
    ScriptedSession s;
    s.ScriptLogin();
    // The first PWD records the starting folder. Each CWD is followed by a PWD that must name the
    // expected child before anything is removed.
    s.server.expect("PWD").reply("257 \"/\"").expect("CWD a").reply("250 ok");
    s.server.expect("PWD").reply("257 \"/a\"");
    // The listing holds "." and "..", which the walk skips. Files are deleted in listing order
    // before any subfolder is entered.
    ScriptList(s.server,
               FileLine("f1") + DirLine(".") + DirLine("..") + DirLine("b") + FileLine("f3"));
    s.server.expect("DELE f1").reply("250 ok").expect("DELE f3").reply("250 ok");
    s.server.expect("CWD b").reply("250 ok").expect("PWD").reply("257 \"/a/b\"");
    ScriptList(s.server, FileLine("f2"));
    s.server.expect("DELE f2").reply("250 ok");
    s.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/a\"");
    s.server.expect("RMD b").reply("250 ok");
    // A 200 to CDUP is accepted like 250, because the PWD that follows names the starting folder.
    s.server.expect("CDUP").reply("200 ok").expect("PWD").reply("257 \"/\"");
    s.server.expect("RMD a").reply("250 ok");
    QVERIFY(s.Login());
    QVERIFY(s.client.RemoveDir("a", true));
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));
    // Every scripted command was used, so no step was skipped.
    QVERIFY(s.server.waitForScriptEnd());
}

void TestFtpListing::removeTreeSkipsUnsafeNames()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("PWD").reply("257 \"/\"").expect("CWD a").reply("250 ok");
    s.server.expect("PWD").reply("257 \"/a\"");
    // Names holding "..", a slash or control bytes, and the empty name, are never sent. The link
    // "loop -> /etc" is deleted by its own name and never entered.
    ScriptList(s.server, FileLine("../x") + FileLine("a/b") + DirLine("..") + DirLine("../up") +
                             FileLine("") + FileLine("ctl\x01") + DirLine("sub\x1b") +
                             "lrwxrwxrwx 1 o g 4 Jan 5 2020 loop -> /etc\r\n");
    s.server.expect("DELE loop").reply("250 ok");
    s.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/\"");
    // The skipped entries stay, so the final RMD fails and RemoveDir returns false.
    s.server.expect("RMD a").reply("550 Directory not empty");
    QVERIFY(s.Login());
    QVERIFY(!s.client.RemoveDir("a", true));
    // No command sent after login may carry any part of a skipped name, and no DELE may go out
    // with an empty name.
    for (const QByteArray& line : s.AfterLogin()) {
        QVERIFY2(!line.contains("..") && !line.contains("a/b") && !line.contains("ctl") &&
                     !line.contains("sub") && line != "DELE ",
                 line.constData());
    }
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));

    // The folder named by the caller is held to the same rule.
    QVERIFY(!s.client.RemoveDir("../etc", true));
    QVERIFY(s.sink.Errors().contains("Invalid file name"));
}

void TestFtpListing::removeTreeStopsOnFailure()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("PWD").reply("257 \"/\"").expect("CWD a").reply("250 ok");
    s.server.expect("PWD").reply("257 \"/a\"");
    ScriptList(s.server, FileLine("locked") + FileLine("after"));
    // After the first refused DELE the walk stops, so "after" is never deleted.
    s.server.expect("DELE locked").reply("550 Permission denied");
    // Back where it started, so the caller's next command is not run inside the tree.
    s.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/\"");
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    QVERIFY(!s.client.RemoveDir("a", true));
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    // The first six commands after login are PWD, CWD a, PWD, TYPE A, PASV and LIST. After them
    // come only the failed DELE, the way back and the caller's NOOP.
    QCOMPARE(s.AfterLogin().mid(6), (QList<QByteArray>{"DELE locked", "CDUP", "PWD", "NOOP"}));
}

// A failure two levels down is followed by one CDUP per level, each confirmed by PWD, back to
// /pub, with no RMD at all.
void TestFtpListing::removeTreeGoesBackFromDepth()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("PWD").reply("257 \"/pub\"").expect("CWD a").reply("250 ok");
    s.server.expect("PWD").reply("257 \"/pub/a\"");
    ScriptList(s.server, DirLine("b"));
    s.server.expect("CWD b").reply("250 ok").expect("PWD").reply("257 \"/pub/a/b\"");
    ScriptList(s.server, FileLine("locked"));
    s.server.expect("DELE locked").reply("550 Permission denied");
    s.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/pub/a\"");
    s.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/pub\"");
    QVERIFY(s.Login());
    QVERIFY(!s.client.RemoveDir("a", true));
    QVERIFY(s.server.waitForScriptEnd());
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));
}

// Servers whose answers would lead the walk astray. A script is pairs of command and reply;
// "LIST" stands for a passive listing exchange whose reply is the listing. The transcript
// must be exactly the script's commands: nothing is removed outside the tree.
void TestFtpListing::removeTreeStaysInTree_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArrayList>("script");
    QTest::addColumn<bool>("ok");

    QTest::newRow("quote in the name")
        << QByteArray("q\"z")
        << QByteArrayList{"PWD",  "257 \"/\"",    "CWD q\"z", "250 ok", "PWD",  "257 \"/q\"\"z\"",
                          "LIST", FileLine("f1"), "DELE f1",  "250 ok", "CDUP", "250 ok",
                          "PWD",  "257 \"/\"",    "RMD q\"z", "250 ok"}
        << true;
    QTest::newRow("CWD lands elsewhere")
        << QByteArray("a") << QByteArrayList{"PWD", "257 \"/\"",  "CWD a", "250 ok",
                                             "PWD", "257 \"/q\"", "CWD /", "250 ok"}
        << false;
    QTest::newRow("PWD refused inside")
        << QByteArray("a")
        << QByteArrayList{"PWD", "257 \"/\"", "CWD a", "250 ok", "PWD", "500 no", "CWD /", "250 ok"}
        << false;
    QTest::newRow("CDUP lands elsewhere")
        << QByteArray("a")
        << QByteArrayList{"PWD",  "257 \"/top\"", "CWD a",    "250 ok", "PWD",  "257 \"/top/a\"",
                          "LIST", FileLine("f1"), "DELE f1",  "250 ok", "CDUP", "250 ok",
                          "PWD",  "257 \"/q\"",   "CWD /top", "250 ok"}
        << false;
    QTest::newRow("CDUP refused, CWD .. instead")
        << QByteArray("a")
        << QByteArrayList{"PWD",    "257 \"/\"",    "CWD a",   "250 ok",    "PWD",   "257 \"/a\"",
                          "LIST",   FileLine("f1"), "DELE f1", "250 ok",    "CDUP",  "502 no",
                          "CWD ..", "250 ok",       "PWD",     "257 \"/\"", "RMD a", "250 ok"}
        << true;
    QTest::newRow("Windows paths")
        << QByteArray("a")
        << QByteArrayList{"PWD",  "257 \"C:\\\"", "CWD a",   "250 ok", "PWD",  "257 \"C:\\a\"",
                          "LIST", FileLine("f1"), "DELE f1", "250 ok", "CDUP", "250 ok",
                          "PWD",  "257 \"C:\\\"", "RMD a",   "250 ok"}
        << true;
}

void TestFtpListing::removeTreeStaysInTree()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArrayList, script);
    QFETCH(bool, ok);

    ScriptedSession s;
    s.ScriptLogin();
    QByteArrayList expected;
    // Walks the script in command/reply pairs. A "LIST" pair expands into a full passive listing
    // whose reply is the listing data, and adds its three commands to what is expected.
    for (qsizetype i = 0; i + 1 < script.size(); i += 2) {
        if (script[i] == "LIST") {
            ScriptList(s.server, script[i + 1]);
            expected << "TYPE A"
                     << "PASV"
                     << "LIST";
            continue;
        }
        s.server.expect(script[i]).reply(script[i + 1]);
        expected << script[i];
    }
    QVERIFY(s.Login());
    QCOMPARE(s.client.RemoveDir(name, true), ok);
    QVERIFY(s.server.waitForScriptEnd());
    // An exact match means no command beyond the script, such as a DELE or RMD outside the tree,
    // was sent.
    QCOMPARE(s.AfterLogin(), expected);
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));
}

QTEST_GUILESS_MAIN(TestFtpListing)
#include "tst_ftplisting.moc"
