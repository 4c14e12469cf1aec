// The control and data connections on their own, against real sockets on loopback: what the
// client's API does not show.
#include "ScriptedFtpServer.h"
#include "ftp/ControlConnection.h"
#include "ftp/DataConnection.h"
#include "ftp/FtpEventSink.h"

#include <QTcpSocket>
#include <QTest>

namespace {

// A control connection whose events become lines: "R:" reply, "E:" error, "C:" command, and
// "closed" when the session ends.
struct Control
{
    QByteArrayList events;
    CControlConnection connection{
        [this](int kind, const QByteArray& text) {
            static const char* const kPrefixes[] = {"C:", "R:", "L:", "E:"};
            events.append(kPrefixes[kind] + text);
        },
        [this] { events.append("closed"); }};
};

} // namespace

class TestFtpConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyValue_data();
    void replyValue();
    void activeAcceptsOnlyTheServer();
};

void TestFtpConnection::replyValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("close"); // the server closes after the bytes
    QTest::addColumn<int>("code");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("broken");

    QTest::newRow("one line") << QByteArray("220 Ready\r\n") << false << 220
                              << QByteArray("220 Ready") << false;
    // No code, yet a whole reply: only the flag tells it from one that ended the session.
    QTest::newRow("short line glued")
        << QByteArray("OK\r\n220 Ready\r\n") << false << 0 << QByteArray("OK220 Ready") << false;
    QTest::newRow("closed mid reply")
        << QByteArray("200-partial\r\n") << true << 200 << QByteArray("200-partial\n") << false;
    QTest::newRow("line too long")
        << "200 " + QByteArray(70000, 'x') << false << 0 << QByteArray() << true;
    const QByteArray line = "200-x\r\n";
    QTest::newRow("too many lines")
        << line.repeated(CControlConnection::kMaxReplyLines + 10) << false << 0
        << QByteArray("200-x\n").repeated(CControlConnection::kMaxReplyLines) << true;
}

void TestFtpConnection::replyValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, close);
    QFETCH(bool, broken);
    ScriptedFtpServer server;
    server.send(bytes);
    if (close)
        server.closeControl();
    QVERIFY(server.start());
    Control control;
    control.connection.SetTimeout(3000);
    QVERIFY(control.connection.Connect(QStringLiteral("127.0.0.1"), server.port()));

    const FtpReply reply = control.connection.ReadReply();
    QTEST(reply.m_nCode, "code");
    QTEST(reply.m_baText, "text");
    QCOMPARE(reply.m_bBroken, broken);
    // A reply that broke a bound ends the session, and so does the server's close; either
    // ends it once.
    const bool ended = broken || close;
    QCOMPARE(control.connection.IsOpen(), !ended);
    QCOMPARE(control.events.count("closed"), ended ? 1 : 0);
    QCOMPARE(control.events.count("E:Reply line too long") +
                 control.events.count("E:Reply too long"),
             broken ? 1 : 0);
}

// A connection to the active-mode listener from any other host is turned away, also when it
// comes first; the listing is what the server sends.
void TestFtpConnection::activeAcceptsOnlyTheServer()
{
    const QByteArray listing = "-rw-r--r-- 1 o g 1 Jan 5 2020 real\r\n";
    ScriptedFtpServer server;
    server.reply("220 Ready").expectAny().reply("200 ok");
    server.connectData().sendData(listing).closeData();
    QVERIFY(server.start());
    Control control;
    control.connection.SetTimeout(3000);
    QVERIFY(control.connection.Connect(QStringLiteral("127.0.0.1"), server.port()));
    QCOMPARE(control.connection.ReadReply().m_nCode, 220);

    CDataConnection data(control.connection);
    QVERIFY(data.Listen());
    const QByteArray port = data.PortCommand();
    QVERIFY2(port.startsWith("PORT 127,0,0,1,"), port.constData());
    const QByteArrayList fields = port.mid(5).split(',');
    QCOMPARE(fields.size(), 6);

    // Another address of the loopback network stands for another host.
    QTcpSocket intruder;
    if (!intruder.bind(QHostAddress(QStringLiteral("127.0.0.2"))))
        QSKIP("127.0.0.2 cannot be bound here");
    intruder.connectToHost(QHostAddress::LocalHost,
                           quint16(fields[4].toInt() * 256 + fields[5].toInt()));
    QVERIFY(intruder.waitForConnected(3000));
    intruder.write("-rw-r--r-- 1 o g 1 Jan 5 2020 planted\r\n");
    QVERIFY(intruder.waitForBytesWritten(3000));

    QCOMPARE(control.connection.SendLine(port), CControlConnection::SendResult::Sent);
    QCOMPARE(control.connection.ReadReply().m_nCode, 200);
    QVERIFY(data.Accept(3000));
    QByteArray received;
    const auto end = data.Receive(3000, 3000, [&](QByteArray block) {
        received += block;
        return true;
    });
    QCOMPARE(end, CDataConnection::ReceiveEnd::Closed);
    QCOMPARE(received, listing);
    QTRY_COMPARE(intruder.state(), QAbstractSocket::UnconnectedState);
    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join('\n')));
}

QTEST_GUILESS_MAIN(TestFtpConnection)
#include "tst_ftpconnection.moc"
