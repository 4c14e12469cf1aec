// The control connection and the session commands, on the wire against a scripted server.
#include "ClosedPort.h"
#include "ScriptedSession.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using Ops = std::function<bool(CFtpClient&)>;
// Registers the std::function type so that QFETCH can pass a different client operation for each
// data row.
Q_DECLARE_METATYPE(Ops)

class TestFtpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void login_data();
    void login();
    void loginAnonymous();
    void loginPasswordWithoutUser();
    void loginRefusedPort();
    void loginTwiceLogsOutFirst();
    void systemDetection_data();
    void systemDetection();
    void replyRules_data();
    void replyRules();
    void replyTimeoutKeepsSession();
    void commands_data();
    void commands();
    void currentDir_data();
    void currentDir();
    void notConnected_data();
    void notConnected();
    void transferType_data();
    void transferType();
    void injectionRefused_data();
    void injectionRefused();
    void reentrantCallRefused();
    void serverClosesWhileWaiting_data();
    void serverClosesWhileWaiting();
    void serverClosesWhileIdle();
    void serverClosesAfterQuitReply();
    void logoutWhenNotLoggedIn();
    void overlongLineEndsSession();
    void hostileReplyEndsSession_data();
    void hostileReplyEndsSession();
    void floodedGreetingEndsLogin();
    void abortEndsWaitingLogin();
    void abortMidSessionAllowsNewLogin();
    void noSinkStillWorks();
    void throwingSinkIsContained();
};

// The script alternates the command the client must send with the server's answer. A 230 right
// after USER skips PASS. A 332 or 530 ends the login with the single error "Failed to login.", and
// SYST and FEAT are never sent.
void TestFtpClient::login_data()
{
    QTest::addColumn<QByteArrayList>("script"); // alternating expected command, reply
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArrayList>("errors");

    QTest::newRow("331 then 230") << QByteArrayList{"USER bob", "331 pw",     "PASS pw", "230 in",
                                                    "SYST",     "215 UNIX x", "FEAT",    "500 no"}
                                  << true << QByteArrayList{};
    QTest::newRow("230 without PASS")
        << QByteArrayList{"USER bob", "230 in", "SYST", "215 UNIX x", "FEAT", "500 no"} << true
        << QByteArrayList{};
    QTest::newRow("332 fails without PASS")
        << QByteArrayList{"USER bob", "332 account"} << false << QByteArrayList{"Failed to login."};
    QTest::newRow("wrong password") << QByteArrayList{"USER bob", "331 pw", "PASS pw", "530 no"}
                                    << false << QByteArrayList{"Failed to login."};
}

void TestFtpClient::login()
{
    QFETCH(QByteArrayList, script);
    ScriptedSession s;
    s.server.reply("220 Ready");
    QByteArrayList sent;
    // Pairs entry i with entry i + 1. The i + 1 < size bound drops an odd trailing entry instead
    // of reading past the end, so 4 entries give 2 expect/reply steps and 5 entries also give 2.
    for (qsizetype i = 0; i + 1 < script.size(); i += 2) {
        s.server.expect(script[i]).reply(script[i + 1]);
        sent.append(script[i]);
    }
    QVERIFY(s.server.start());
    const bool ok =
        s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), s.server.port(), true);
    QTEST(ok, "ok");
    QCOMPARE(s.client.IsLoggedIn(), ok);
    QTEST(s.sink.Errors(), "errors");
    // "connected" appears only after a login succeeds, and a failed login must not report
    // "disconnected" either.
    QCOMPARE(s.sink.Events().contains("connected"), ok);
    QVERIFY(!s.sink.Events().contains("disconnected"));
    QVERIFY(s.server.waitForScriptEnd());
    // The transcript must hold exactly the commands listed, so a client that sent PASS after a
    // 230, or SYST after a refusal, fails here.
    QCOMPARE(s.server.transcript(), sent);
    QVERIFY2(s.server.failures().isEmpty(), qPrintable(s.server.failures().join('\n')));
    if (ok)
        QCOMPARE(s.client.System(), QByteArray("UNIX"));
}

void TestFtpClient::loginAnonymous()
{
    ScriptedSession s;
    s.server.reply("220 Ready")
        .expect("USER anonymous")
        .reply("331 email")
        .expectAny()
        .reply("230 ok")
        .expect("SYST")
        .reply("215 UNIX")
        .expect("FEAT")
        .reply("500 no");
    QVERIFY(s.server.start());
    // std::nullopt for both user and password asks for an anonymous login. expectAny accepts
    // whatever line comes second, and the checks below require it to be a PASS containing an '@'.
    QVERIFY(s.client.Login("127.0.0.1", std::nullopt, std::nullopt, s.server.port(), true));
    const QByteArray pass = s.server.transcript().value(1);
    QVERIFY(pass.startsWith("PASS "));
    QVERIFY(pass.contains('@'));

    // An empty name is a name, sent as it is.
    ScriptedSession e;
    e.server.reply("220 Ready").expect("USER ").reply("530 no");
    QVERIFY(e.server.start());
    // An empty QByteArray is not std::nullopt, so the client sends "USER " with its trailing space
    // and does not fall back to anonymous.
    QVERIFY(!e.client.Login("127.0.0.1", QByteArray(), QByteArray(), e.server.port(), true));
    QCOMPARE(e.server.transcript(), QList<QByteArray>{"USER "});
}

void TestFtpClient::loginPasswordWithoutUser()
{
    ScriptedSession s;
    QVERIFY(s.server.start());
    // A password without a user is refused before any connection is made: connectionCount stays 0
    // and the only error is "Incorrect user name".
    QVERIFY(!s.client.Login("127.0.0.1", std::nullopt, QByteArray("pw"), s.server.port(), true));
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Incorrect user name"});
    QCOMPARE(s.server.connectionCount(), 0);
}

void TestFtpClient::loginRefusedPort()
{
    ClosedPort closed;
    CFtpClient client;
    RecordingSink sink;
    client.SetEventSink(&sink);
    QVERIFY(!client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), closed.port(), true));
    // A refused connection yields exactly one error event, with no "connected" and no
    // "disconnected".
    QCOMPARE(sink.Events(), QByteArrayList{"E:Cannot connect"});
    QVERIFY(!client.IsLoggedIn());
}

void TestFtpClient::loginTwiceLogsOutFirst()
{
    ScriptedSession s;
    s.ScriptLogin();
    // QUIT and the close are scripted on the first server because the second Login must first end
    // this session.
    s.server.expect("QUIT").reply("221 Bye").closeControl();
    QVERIFY(s.Login());
    // The second session goes to a fresh server.
    ScriptedSession second;
    second.ScriptLogin();
    QVERIFY(second.server.start());
    s.client.SetEventSink(&s.sink);
    QVERIFY(s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), second.server.port(),
                           true));
    const QByteArrayList events = s.sink.Events();
    QVERIFY(events.indexOf("disconnected") >= 0);
    // The first session's "disconnected" must come before the second session's "connected", and it
    // must be reported only once.
    QVERIFY(events.indexOf("disconnected") < events.indexOf("connected"));
    QCOMPARE(events.count("disconnected"), 1);
    QCOMPARE(s.AfterLogin(), QList<QByteArray>{"QUIT"});
}

// In the script column, entry 0 is the answer to SYST. After it come pairs of a command the client
// must send and the server's answer. The features column is the FEAT reply. A Windows_NT system
// sends SITE DIRSTYLE again only in the row whose reply says "on". The match is case-sensitive.
// MLSD use comes only from a continuation line of FEAT naming MLST, and the MLST rows send no SITE
// DIRSTYLE.
void TestFtpClient::systemDetection_data()
{
    QTest::addColumn<QByteArrayList>("script"); // replies and the commands they lead to
    QTest::addColumn<QByteArrayList>("features");
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<bool>("mlsd");

    const QByteArrayList none{"211 No features"};
    const QByteArrayList mlst{"211-Features:", " MDTM", " MLST type*;size*;modify*;", "211 End"};
    QTest::newRow("unix") << QByteArrayList{"215 UNIX Type: L8"} << none << QByteArray("UNIX")
                          << false;
    QTest::newRow("not 215") << QByteArrayList{"500 unknown"} << none << QByteArray("UNIX")
                             << false;
    QTest::newRow("windows, ms-dos style on")
        << QByteArrayList{"215 Windows_NT version 5.0", "SITE DIRSTYLE",
                          "200 MSDOS-like directory output is on", "SITE DIRSTYLE",
                          "200 MSDOS-like directory output is off"}
        << none << QByteArray("Windows_NT") << false;
    QTest::newRow("windows, already unix")
        << QByteArrayList{"215 Windows_NT", "SITE DIRSTYLE", "200 MSDOS-like output is off"} << none
        << QByteArray("Windows_NT") << false;
    QTest::newRow("windows, dirstyle refused")
        << QByteArrayList{"215 Windows_NT", "SITE DIRSTYLE", "500 is on, but refused"} << none
        << QByteArray("Windows_NT") << false;
    QTest::newRow("letter case matters")
        << QByteArrayList{"215 windows_nt"} << none << QByteArray("windows_nt") << false;
    QTest::newRow("unix with MLST")
        << QByteArrayList{"215 UNIX Type: L8"} << mlst << QByteArray("UNIX") << true;
    QTest::newRow("windows with MLST: no listing style to set")
        << QByteArrayList{"215 Windows_NT"} << mlst << QByteArray("Windows_NT") << true;
    QTest::newRow("MLST named only in the first line")
        << QByteArrayList{"215 UNIX"} << QByteArrayList{"211 MLST"} << QByteArray("UNIX") << false;
    QTest::newRow("FEAT refused") << QByteArrayList{"215 UNIX"} << QByteArrayList{"502 no"}
                                  << QByteArray("UNIX") << false;
}

void TestFtpClient::systemDetection()
{
    QFETCH(QByteArrayList, script);
    QFETCH(QByteArrayList, features);
    ScriptedSession s;
    s.server.reply("220 Ready").expect("USER bob").reply("230 ok").expect("SYST");
    QList<QByteArray> expected{"USER bob", "SYST"};
    // Even indexes become replies and odd ones expected commands. Right after the SYST reply (i ==
    // 0) the FEAT exchange is inserted, so the "dirstyle refused" row expects USER bob, SYST,
    // FEAT, SITE DIRSTYLE and then NOOP.
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (i % 2 == 0) {
            s.server.reply(script[i]);
            if (i == 0) {
                s.server.expect("FEAT");
                for (const QByteArray& line : features)
                    s.server.reply(line);
                expected.append("FEAT");
            }
        } else {
            s.server.expect(script[i]);
            expected.append(script[i]);
        }
    }
    // The closing NOOP must get its own 200. Any reply the client left unread, or any extra
    // command it sent, would break this check or the transcript comparison below.
    s.server.expect("NOOP").reply("200 ok");
    expected.append("NOOP");
    QVERIFY(s.server.start());
    // The script answers USER with 230, so the empty password is never sent as PASS.
    QVERIFY(s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray(), s.server.port(), true));
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    QTEST(s.client.System(), "system");
    QTEST(s.client.UsesMlsd(), "mlsd");
    QCOMPARE(s.server.transcript(), expected);
}

// Each row holds the raw bytes that answer NOOP, the code SendRaw must return, the Reply() text,
// and the per-line reply events. An empty events list skips the event check. Lines are joined by
// '\n' with every CR dropped, even one inside a line. A line indented by a space does not end a
// multi-line reply. In one row, the line "OK" before "220 Ready" is glued on without a newline and
// the code comes out as 0.
void TestFtpClient::replyRules_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("events");

    QTest::newRow("multi-line") << QByteArray("211-a\r\n211-b\r\n 211 c\r\n211 end\r\n") << 211
                                << QByteArray("211-a\n211-b\n 211 c\n211 end")
                                << QByteArrayList{"R:211-a", "R:211-b", "R: 211 c", "R:211 end"};
    QTest::newRow("bare LF") << QByteArray("200-x\n200 y\n") << 200 << QByteArray("200-x\n200 y")
                             << QByteArrayList{"R:200-x", "R:200 y"};
    QTest::newRow("CR inside a line")
        << QByteArray("200 a\rb\r\n") << 200 << QByteArray("200 ab") << QByteArrayList{"R:200 ab"};
    QTest::newRow("short lines glued")
        << QByteArray("OK\r\n220 Ready\r\n") << 0 << QByteArray("OK220 Ready")
        << QByteArrayList{"R:OK", "R:220 Ready"};
    QTest::newRow("percent verbatim") << QByteArray("200 %s%n%d\r\n") << 200
                                      << QByteArray("200 %s%n%d") << QByteArrayList{"R:200 %s%n%d"};
    // Length-taking constructors keep the NUL byte, which must survive unchanged into both Reply()
    // and the event.
    QTest::newRow("NUL inside") << QByteArray("200 a\0b\r\n", 9) << 200 << QByteArray("200 a\0b", 7)
                                << QByteArrayList{QByteArray("R:200 a\0b", 9)};
    // A thousand continuation lines still form one reply with code 250, which stays within the
    // client's line-count limit.
    QTest::newRow("1000 continuation lines")
        << QByteArray("250-start\r\n") + QByteArray("250-more\r\n").repeated(1000) +
               QByteArray("250 end\r\n")
        << 250 << QByteArray("250-start\n") + QByteArray("250-more\n").repeated(1000) + "250 end"
        << QByteArrayList{};
    // The reply ends at "150 opening", so the 226 in the same packet is not part of this reply.
    QTest::newRow("150 and 226 in one packet")
        << QByteArray("150 opening\r\n226 done\r\n") << 150 << QByteArray("150 opening")
        << QByteArrayList{"R:150 opening"};
}

void TestFtpClient::replyRules()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArrayList, events);
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("NOOP").send(bytes);
    QVERIFY(s.Login());
    QTEST(s.client.SendRaw("NOOP"), "code");
    QTEST(s.client.Reply(), "reply");
    QByteArrayList got = s.sink.Take();
    // Login() already emptied the sink, so the first recorded event must be the NOOP command
    // itself.
    QCOMPARE(got.takeFirst(), QByteArray("C:NOOP"));
    if (!events.isEmpty())
        QCOMPARE(got, events);
    QVERIFY(s.client.IsLoggedIn());
}

void TestFtpClient::replyTimeoutKeepsSession()
{
    // A 300 ms reply timeout. The server sends "200 partial" with no line end, so NOOP returns 0
    // after at least about that long, yet the session stays logged in.
    ScriptedSession s(300);
    s.ScriptLogin();
    s.server.expect("NOOP").send("200 partial").expect("STAT").reply("211 fine");
    QVERIFY(s.Login());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.client.SendRaw("NOOP"), 0);
    QVERIFY(timer.elapsed() >= 250);
    QVERIFY(s.client.Reply().isEmpty());
    QVERIFY(s.client.IsLoggedIn());
    // The unfinished line is consumed; the next reply stands on its own.
    QCOMPARE(s.client.SendRaw("STAT"), 211);
    QCOMPARE(s.client.Reply(), QByteArray("211 fine"));
}

void TestFtpClient::commands_data()
{
    QTest::addColumn<Ops>("op");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");

    // Each factory builds a row operation that copies its path argument into the closure, so the
    // data outlives the _data function.
    const auto cwd = [](QByteArray p) {
        return Ops([p](CFtpClient& c) { return c.ChangeDir(p); });
    };
    const auto mkd = [](QByteArray p) { return Ops([p](CFtpClient& c) { return c.MakeDir(p); }); };
    const auto dele = [](QByteArray p) {
        return Ops([p](CFtpClient& c) { return c.DeleteFile(p); });
    };
    const auto rmd = [](QByteArray p) {
        return Ops([p](CFtpClient& c) { return c.RemoveDir(p); });
    };

    QTest::newRow("cwd") << cwd("/pub/") << QByteArray("CWD /pub/") << QByteArray("250 ok") << true;
    // An empty directory is sent as "/".
    QTest::newRow("cwd empty is root")
        << cwd("") << QByteArray("CWD /") << QByteArray("250 ok") << true;
    QTest::newRow("cwd refused") << cwd("x") << QByteArray("CWD x") << QByteArray("550 no")
                                 << false;
    QTest::newRow("cwd name kept raw")
        << cwd(" two  spaces ") << QByteArray("CWD  two  spaces ") << QByteArray("250 ok") << true;
    QTest::newRow("mkd 257") << mkd("d") << QByteArray("MKD d") << QByteArray("257 \"d\"") << true;
    QTest::newRow("mkd 250") << mkd("d") << QByteArray("MKD d") << QByteArray("250 ok") << true;
    QTest::newRow("mkd refused") << mkd("d") << QByteArray("MKD d") << QByteArray("550 no")
                                 << false;
    QTest::newRow("dele") << dele("f") << QByteArray("DELE f") << QByteArray("250 ok") << true;
    // DELE succeeds on 250 but fails on 257, unlike MKD, which accepts both.
    QTest::newRow("dele 257 is failure")
        << dele("f") << QByteArray("DELE f") << QByteArray("257 odd") << false;
    QTest::newRow("rmd") << rmd("d") << QByteArray("RMD d") << QByteArray("250 ok") << true;
    QTest::newRow("rmd refused") << rmd("d") << QByteArray("RMD d") << QByteArray("550 not empty")
                                 << false;
    QTest::newRow("type i is upper case")
        << Ops([](CFtpClient& c) { return c.SetTransferType('i'); }) << QByteArray("TYPE I")
        << QByteArray("200 ok") << true;
    // Percent signs reach the wire as written, with no format expansion.
    QTest::newRow("raw %s sent verbatim")
        << Ops([](CFtpClient& c) { return c.SendRaw("SITE %s %d") == 500; })
        << QByteArray("SITE %s %d") << QByteArray("500 what") << true;
    // An empty raw command is still sent as an empty line, and the operation returns true once the
    // 500 comes back.
    QTest::newRow("raw empty line") << Ops([](CFtpClient& c) { return c.SendRaw("") == 500; })
                                    << QByteArray("") << QByteArray("500 empty") << true;
}

void TestFtpClient::commands()
{
    QFETCH(Ops, op);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, reply);
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect(sent).reply(reply);
    QVERIFY(s.Login());
    QTEST(op(s.client), "ok");
    QCOMPARE(s.AfterLogin(), QList<QByteArray>{sent});
    // The first event after login is the command as reported. It is compared trimmed, so for the
    // "cwd name kept raw" row the wire carries the trailing space while the event does not.
    QCOMPARE(s.sink.Events().value(0), "C:" + sent.trimmed()); // reported trimmed
    QVERIFY(s.sink.Errors().isEmpty());
}

// The directory is the text after the first quote, up to a quote that is not doubled. A doubled
// quote stands for one quote. A missing closing quote takes the rest of the line. Without a quote,
// or without a 257, the call fails and dir is emptied.
void TestFtpClient::currentDir_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("dir");

    QTest::newRow("quoted") << QByteArray("257 \"/pub/data\" is current") << true
                            << QByteArray("/pub/data");
    QTest::newRow("no closing quote") << QByteArray("257 \"/pub") << true << QByteArray("/pub");
    QTest::newRow("doubled quote is one quote")
        << QByteArray("257 \"/a\"\"b\" is current") << true << QByteArray("/a\"b");
    QTest::newRow("doubled quote at the end")
        << QByteArray("257 \"/a\"\"\" here") << true << QByteArray("/a\"");
    QTest::newRow("no quote") << QByteArray("257 /pub") << false << QByteArray();
    QTest::newRow("not 257") << QByteArray("550 \"/x\"") << false << QByteArray();
    QTest::newRow("backslashes kept")
        << QByteArray("257 \"\\\\pub//x\"") << true << QByteArray("\\\\pub//x");
}

void TestFtpClient::currentDir()
{
    QFETCH(QByteArray, reply);
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("PWD").reply(reply);
    QVERIFY(s.Login());
    // Starting from "stale" shows that a failing call clears dir rather than leaving its old
    // value.
    QByteArray dir = "stale";
    QTEST(s.client.GetCurrentDir(dir), "ok");
    QTEST(dir, "dir");
}

void TestFtpClient::notConnected_data()
{
    QTest::addColumn<Ops>("op");
    QByteArray dir;
    // Each operation must fail at once with a single "Not connected" error. The mutable lambda
    // lets GetCurrentDir write into the closure's own copy of dir.
    QTest::newRow("pwd") << Ops([dir](CFtpClient& c) mutable { return c.GetCurrentDir(dir); });
    QTest::newRow("cwd") << Ops([](CFtpClient& c) { return c.ChangeDir("/"); });
    QTest::newRow("mkd") << Ops([](CFtpClient& c) { return c.MakeDir("d"); });
    QTest::newRow("dele") << Ops([](CFtpClient& c) { return c.DeleteFile("f"); });
    QTest::newRow("rmd") << Ops([](CFtpClient& c) { return c.RemoveDir("d", true); });
    QTest::newRow("type x") << Ops([](CFtpClient& c) { return c.SetTransferType('x'); });
    QTest::newRow("syst") << Ops([](CFtpClient& c) { return c.DetectSystem(true); });
    QTest::newRow("raw") << Ops([](CFtpClient& c) { return c.SendRaw("NOOP") != 0; });
    QTest::newRow("list") << Ops([](CFtpClient& c) { return c.List(); });
}

void TestFtpClient::notConnected()
{
    QFETCH(Ops, op);
    CFtpClient client;
    RecordingSink sink;
    client.SetEventSink(&sink);
    QVERIFY(!op(client));
    QCOMPARE(sink.Events(), QByteArrayList{"E:Not connected"});
}

void TestFtpClient::transferType_data()
{
    // An empty sent value marks a type the client refuses locally. 'x' and 'L' send nothing and
    // report "Invalid transfer type", 'a' goes out upper-cased, and 'E' is sent as is.
    QTest::addColumn<char>("type");
    QTest::addColumn<QByteArray>("sent"); // empty: refused
    QTest::newRow("a") << 'a' << QByteArray("TYPE A");
    QTest::newRow("E") << 'E' << QByteArray("TYPE E");
    QTest::newRow("x") << 'x' << QByteArray();
    QTest::newRow("L") << 'L' << QByteArray();
}

void TestFtpClient::transferType()
{
    QFETCH(char, type);
    QFETCH(QByteArray, sent);
    ScriptedSession s;
    s.ScriptLogin();
    if (!sent.isEmpty())
        s.server.expect(sent).reply("200 ok");
    // The NOOP after SetTransferType shows that a refused type left no command in flight.
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    QCOMPARE(s.client.SetTransferType(type), !sent.isEmpty());
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    if (sent.isEmpty()) {
        QCOMPARE(s.sink.Errors(), QByteArrayList{"Invalid transfer type"});
        QCOMPARE(s.AfterLogin(), QList<QByteArray>{"NOOP"});
    } else {
        QCOMPARE(s.AfterLogin(), (QList<QByteArray>{sent, "NOOP"}));
    }
}

void TestFtpClient::injectionRefused_data()
{
    QTest::addColumn<Ops>("op");
    // Each argument contains CR, LF or NUL, any of which could split or cut the command on the
    // wire. The client must refuse it with "Invalid character in command".
    QTest::newRow("raw CRLF") << Ops(
        [](CFtpClient& c) { return c.SendRaw("NOOP\r\nDELE x") != 0; });
    QTest::newRow("raw LF") << Ops([](CFtpClient& c) { return c.SendRaw("SITE KICK a\nb") != 0; });
    QTest::newRow("raw NUL") << Ops(
        [](CFtpClient& c) { return c.SendRaw(QByteArray("NOOP\0x", 6)) != 0; });
    QTest::newRow("cwd") << Ops([](CFtpClient& c) { return c.ChangeDir("a\r\nDELE b"); });
    QTest::newRow("mkd") << Ops([](CFtpClient& c) { return c.MakeDir("a\rb"); });
    QTest::newRow("dele") << Ops([](CFtpClient& c) { return c.DeleteFile("a\nb"); });
    QTest::newRow("list path") << Ops(
        [](CFtpClient& c) { return c.List(QByteArray("x\r\nDELE y")); });
}

void TestFtpClient::injectionRefused()
{
    QFETCH(Ops, op);
    ScriptedSession s(3000);
    s.ScriptLogin();
    // TYPE A and PASV are answered for the listing row, which prepares its data connection before
    // its path is refused.
    s.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    s.server.expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!op(s.client));
    QVERIFY(timer.elapsed() < 1000); // refused at once, no reply awaited
    QVERIFY(s.sink.Errors().contains("Invalid character in command"));
    if (!s.AfterLogin().isEmpty()) { // the listing prepares its data connection first
        QCOMPARE(s.AfterLogin(), (QList<QByteArray>{"TYPE A", "PASV"}));
        return;
    }
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    QCOMPARE(s.AfterLogin(), QList<QByteArray>{"NOOP"});
}

// The STAT reply is delayed 300 ms and the timer fires at 100 ms, inside STAT's wait. The nested
// SendRaw runs there and must return 0 with "Another command is in progress", writing nothing: the
// transcript then shows only the later NOOP.
void TestFtpClient::reentrantCallRefused()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("STAT").delay(300).reply("211 done").expect("NOOP").reply("200 ok");
    QVERIFY(s.Login());
    int nestedCode = -1;
    bool sawWaiting = false;
    // waitingChanged(true) must be emitted during STAT's wait, and IsWaiting must be false once
    // STAT returns.
    connect(&s.client, &CFtpClient::waitingChanged, this, [&](bool w) { sawWaiting |= w; });
    QTimer::singleShot(100, this, [&] { nestedCode = s.client.SendRaw("NOOP"); });
    QCOMPARE(s.client.SendRaw("STAT"), 211);
    QCOMPARE(nestedCode, 0);
    QVERIFY(sawWaiting);
    QVERIFY(!s.client.IsWaiting());
    QVERIFY(s.sink.Errors().contains("Another command is in progress"));
    QCOMPARE(s.client.SendRaw("NOOP"), 200);
    QCOMPARE(s.AfterLogin(), (QList<QByteArray>{"STAT", "NOOP"}));
}

// When the server closes mid-reply, a finished continuation line still sets the code to 200, while
// an unfinished line leaves it at 0. Both rows end with the close notice and a single
// "disconnected".
void TestFtpClient::serverClosesWhileWaiting_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArrayList>("events");
    QTest::newRow("mid multi-line reply")
        << QByteArray("200-partial\r\n") << 200
        << QByteArrayList{"C:SITE WHO", "R:200-partial", "R:Connection with server closed.",
                          "disconnected"};
    QTest::newRow("mid line") << QByteArray("200 part") << 0
                              << QByteArrayList{"C:SITE WHO", "R:Connection with server closed.",
                                                "disconnected"};
}

void TestFtpClient::serverClosesWhileWaiting()
{
    QFETCH(QByteArray, sent);
    QFETCH(int, code);
    QFETCH(QByteArrayList, events);
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("SITE WHO").send(sent).closeControl();
    QVERIFY(s.Login());
    QCOMPARE(s.client.SendRaw("SITE WHO"), code);
    QCOMPARE(s.sink.Take(), events);
    QVERIFY(!s.client.IsLoggedIn());
    // Once the connection is closed, commands fail locally with "Not connected".
    QCOMPARE(s.client.SendRaw("SITE WHO"), 0);
    QCOMPARE(s.sink.Take(), QByteArrayList{"E:Not connected"});
}

void TestFtpClient::serverClosesWhileIdle()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.reply("421 Timeout").closeControl();
    QVERIFY(s.Login());
    // QTRY_VERIFY spins the event loop, which lets the idle client notice the close with no
    // command pending.
    QTRY_VERIFY(!s.client.IsLoggedIn());
    QCOMPARE(s.sink.Take(), (QByteArrayList{"R:Connection with server closed.", "disconnected"}));
}

void TestFtpClient::serverClosesAfterQuitReply()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("QUIT").reply("221 Goodbye").closeControl();
    QVERIFY(s.Login());
    QVERIFY(s.client.Logout());
    // Logout reports QUIT, the 221 and one "disconnected". The short wait afterwards shows that
    // the server's close adds no second close notice.
    QCOMPARE(s.sink.Take(), (QByteArrayList{"C:QUIT", "R:221 Goodbye", "disconnected"}));
    QTest::qWait(50);
    QVERIFY(s.sink.Events().isEmpty());
}

void TestFtpClient::logoutWhenNotLoggedIn()
{
    CFtpClient client;
    RecordingSink sink;
    client.SetEventSink(&sink);
    // Logging out with no session succeeds and reports nothing.
    QVERIFY(client.Logout());
    QVERIFY(sink.Events().isEmpty());
}

void TestFtpClient::overlongLineEndsSession()
{
    ScriptedSession s;
    s.ScriptLogin();
    // 70000 bytes with no line end exceed the client's single-line limit, so the session ends with
    // one error followed by the close notice.
    s.server.expect("NOOP").send("200 " + QByteArray(70000, 'x'));
    QVERIFY(s.Login());
    QCOMPARE(s.client.SendRaw("NOOP"), 0);
    const QByteArrayList events = s.sink.Take();
    QCOMPARE(events, (QByteArrayList{"C:NOOP", "E:Reply line too long",
                                     "R:Connection with server closed.", "disconnected"}));
    QVERIFY(!s.client.IsLoggedIn());
}

// Replies that would hold the session for ever or grow without end: each ends the session
// with one error line, soon, and the client can log in again.
void TestFtpClient::hostileReplyEndsSession_data()
{
    QTest::addColumn<QByteArray>("bytes"); // sent as the answer to NOOP
    QTest::addColumn<int>("dripMs");       // the last line repeated at this pace, 0: none
    QTest::addColumn<QByteArray>("error");

    // The line flood goes 10 lines past kMaxReplyLines. The byte flood repeats a line of more than
    // 60000 bytes until it exceeds kMaxReplyBytes by more than one such line.
    QByteArray manyLines;
    for (qsizetype i = 0; i < CFtpClient::kMaxReplyLines + 10; ++i)
        manyLines += "200-x\r\n";
    QByteArray manyBytes;
    const QByteArray wide = "200-" + QByteArray(60000, 'w') + "\r\n";
    while (manyBytes.size() <= CFtpClient::kMaxReplyBytes + wide.size())
        manyBytes += wide;
    QTest::newRow("too many lines") << manyLines << 0 << QByteArray("Reply too long");
    QTest::newRow("too many bytes") << manyBytes << 0 << QByteArray("Reply too long");
    QTest::newRow("dripped for ever")
        << QByteArray("200-first\r\n") << 100 << QByteArray("Reply timed out");
}

void TestFtpClient::hostileReplyEndsSession()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, dripMs);
    QFETCH(QByteArray, error);
    ScriptedSession s;
    // Only a drip needs a short deadline; a flood is cut by size, however slow the machine.
    if (dripMs > 0)
        s.client.SetOverallTimeout(1000);
    s.ScriptLogin();
    s.server.expect("NOOP").send(bytes);
    // Only drip rows enter this loop; the flood rows send everything at once.
    for (int i = 0; dripMs > 0 && i < 40; ++i)
        s.server.delay(dripMs).send("200-more\r\n");
    QVERIFY(s.Login());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(s.client.SendRaw("NOOP"), 0);
    // The 3 s bound is under the roughly 4 s drip, so passing shows the overall timeout cut the
    // reply short.
    QVERIFY(dripMs == 0 || timer.elapsed() < 3000);
    QCOMPARE(s.sink.Errors(), QByteArrayList{error});
    QVERIFY(!s.client.IsLoggedIn());
    QCOMPARE(s.sink.Events().count("disconnected"), 1);
    // Whatever was sent, Reply() holds at most the byte limit plus one line.
    QVERIFY(s.client.Reply().size() <= CFtpClient::kMaxReplyBytes + CFtpClient::kMaxReplyLine);
}

// A greeting past the reply's bounds ends the login there, with that one error.
void TestFtpClient::floodedGreetingEndsLogin()
{
    ScriptedSession s;
    QByteArray flood;
    for (qsizetype i = 0; i < CFtpClient::kMaxReplyLines + 10; ++i)
        flood += "220-flood\r\n";
    s.server.send(flood);
    QVERIFY(s.server.start());
    QVERIFY(
        !s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), s.server.port(), true));
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Reply too long"});
    // No command goes out after the refused greeting, not even USER.
    QCOMPARE(s.server.transcript(), QList<QByteArray>{});
}

// A greeting that never comes: Abort() from the window ends the wait at once, and the login
// fails without a trail of errors.
void TestFtpClient::abortEndsWaitingLogin()
{
    ScriptedSession s;
    s.server.delay(5000).reply("220 late");
    QVERIFY(s.server.start());
    // Runs inside Login's wait, which must be spinning the event loop and show IsWaiting as true.
    QTimer::singleShot(200, &s.client, [&] {
        QVERIFY(s.client.IsWaiting());
        s.client.Abort();
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(
        !s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), s.server.port(), true));
    QVERIFY(timer.elapsed() < 2000);
    QVERIFY(!s.client.IsWaiting());
    // An abort requested by the caller is not reported as an error.
    QCOMPARE(s.sink.Errors(), QByteArrayList{});
    QCOMPARE(s.server.transcript(), QList<QByteArray>{});
}

void TestFtpClient::abortMidSessionAllowsNewLogin()
{
    ScriptedSession s;
    s.ScriptLogin();
    s.server.expect("NOOP").delay(5000).reply("200 late");
    QVERIFY(s.Login());
    // Aborting during NOOP's wait closes the connection and is reported like a close by the
    // server.
    QTimer::singleShot(200, &s.client, [&] { s.client.Abort(); });
    QCOMPARE(s.client.SendRaw("NOOP"), 0);
    QCOMPARE(s.sink.Take(),
             (QByteArrayList{"C:NOOP", "R:Connection with server closed.", "disconnected"}));
    QVERIFY(!s.client.IsLoggedIn());
    // Errors speak again once the aborted command has unwound.
    QTest::qWait(50);
    QCOMPARE(s.client.SendRaw("NOOP"), 0);
    QCOMPARE(s.sink.Errors(), QByteArrayList{"Not connected"});

    // A second session can still log in normally after the abort.
    ScriptedSession next;
    next.ScriptLogin();
    QVERIFY(next.Login());
}

void TestFtpClient::noSinkStillWorks()
{
    ScriptedSession s;
    // With a null sink the client must still log in, change directory and log out. The
    // RecordingSink receives nothing.
    s.client.SetEventSink(nullptr);
    s.ScriptLogin();
    s.server.expect("CWD /").reply("250 ok").expect("QUIT").reply("221 bye");
    QVERIFY(s.Login());
    QVERIFY(s.client.ChangeDir("/"));
    QVERIFY(s.client.Logout());
    QVERIFY(s.sink.Events().isEmpty());
}

namespace {
// Throws at every reply, and keeps the alerts it is sent instead.
class ThrowingSink : public CFtpEventSink
{
public:
    // Throws on every reply. The client must catch this and report it through OnAlert, so the
    // login still succeeds.
    void OnReply(const QByteArray&) override { throw std::runtime_error("sink failed"); }
    void OnAlert(const QByteArray& text) override { m_alerts.append(text); }

    QByteArrayList m_alerts;
};
} // namespace

void TestFtpClient::throwingSinkIsContained()
{
    ScriptedSession s;
    ThrowingSink sink;
    s.client.SetEventSink(&sink);
    s.ScriptLogin();
    QVERIFY(s.server.start());
    QVERIFY(
        s.client.Login("127.0.0.1", QByteArray("bob"), QByteArray("pw"), s.server.port(), true));
    QVERIFY(!sink.m_alerts.isEmpty());
    // The alert text is compared byte for byte, spelling included.
    QCOMPARE(sink.m_alerts.first(),
             QByteArray("Exception ocurred in CFtpClient::NotifyEventSink()!"));
}

// QTEST_GUILESS_MAIN provides a QCoreApplication, whose event loop the client's waits and the
// single-shot timers depend on.
QTEST_GUILESS_MAIN(TestFtpClient)
#include "tst_ftpclient.moc"
