/*
 * Tests ScriptedFtpServer with plain QTcpSocket clients that use blocking waits on the test
 * thread, which works because the server plays its script on its own thread. Each test builds a
 * script, starts the server, plays the client's side by hand and then checks the replies,
 * transcript, raw bytes, received data and exact failure texts. Data-driven cases cover line
 * splitting, failures and time-outs, passive replies in both address families and formats, active
 * mode through PORT and EPRT, and the cases where connectData refuses.
 */
#include "ClosedPort.h"
#include "ScriptedFtpServer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

namespace {

QByteArray readLine(QTcpSocket& socket)
{
    // Returns a marker instead of a line after 5 s without data, so the comparison fails with a
    // readable value instead of hanging.
    while (!socket.canReadLine())
        if (!socket.waitForReadyRead(5000))
            return "<no line>";
    return socket.readLine();
}

QByteArray readUntilClosed(QTcpSocket& socket)
{
    QByteArray all;
    // Stops when the peer closes or when 5 s pass without data; the final readAll picks up bytes
    // that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(5000))
        all += socket.readAll();
    return all + socket.readAll();
}

// The data port of a "227 ... (h1,h2,h3,h4,p1,p2)." reply.
quint16 pasvPort(const QByteArray& reply)
{
    // Takes the last two numbers inside the brackets: (127,0,0,1,4,1) gives 4*256+1 = 1025. A
    // reply that does not match gives 0.
    const QRegularExpressionMatch match =
        QRegularExpression(R"(\(\d+,\d+,\d+,\d+,(\d+),(\d+)\))").match(QString::fromLatin1(reply));
    return quint16(match.captured(1).toInt() * 256 + match.captured(2).toInt());
}

bool connectTo(QTcpSocket& socket, const QHostAddress& address, quint16 port)
{
    socket.connectToHost(address, port);
    return socket.waitForConnected(5000);
}

} // namespace

class TestScriptedFtpServer : public QObject
{
    Q_OBJECT
private slots:
    void dialogue();
    void failures_data();
    void failures();
    void sendsBytesExactly_data();
    void sendsBytesExactly();
    void passiveDownload_data();
    void passiveDownload();
    void upload();
    void activeMode_data();
    void activeMode();
    void activeModeRefused_data();
    void activeModeRefused();
    void closeAndExtraConnections();
    void stepsAddedAfterStart();
    void destroyedWhileConnected();
    void closedPortRefuses();
};

void TestScriptedFtpServer::dialogue()
{
    ScriptedFtpServer server;
    server.reply("220 Ready")
        .expect("USER ann")
        .reply("331 Password")
        .expect("PASS x")
        .reply("230 In");
    QVERIFY(server.start());
    QCOMPARE(server.address(), QHostAddress(QHostAddress::LocalHost));

    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write("USER ann\r\n");
    QCOMPARE(readLine(client), "331 Password\r\n");
    // A bare LF also ends a line; rawControlBytes below keeps it exactly as sent, while the
    // transcript drops it.
    client.write("PASS x\n");
    QCOMPARE(readLine(client), "230 In\r\n");
    QVERIFY(server.waitForScriptEnd());

    // The connection stays open after the script, and later lines are still recorded.
    client.write("NOOP\r\n");
    // Polls while running the event loop, because the line reaches the server thread some time
    // after the script has already ended.
    QTRY_COMPARE(server.transcript().size(), 3);
    QCOMPARE(server.transcript(), (QList<QByteArray>{"USER ann", "PASS x", "NOOP"}));
    QCOMPARE(server.rawControlBytes(), "USER ann\r\nPASS x\nNOOP\r\n");
    QCOMPARE(client.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(server.connectionCount(), 1);
    QCOMPARE(server.failures(), QStringList());
}

void TestScriptedFtpServer::failures_data()
{
    QTest::addColumn<QByteArray>("clientSends");
    QTest::addColumn<bool>("clientCloses");
    QTest::addColumn<QByteArray>("recorded");
    QTest::addColumn<QStringList>("expectedFailures");

    QTest::newRow("match") << QByteArray("USER ann\r\n") << false << QByteArray("USER ann")
                           << QStringList();
    QTest::newRow("mismatch") << QByteArray("USER bob\r\n") << false << QByteArray("USER bob")
                              << QStringList{"step 2 (expect \"USER ann\"): got \"USER bob\""};
    // Only the last CR before the LF is removed, so one CR stays in the line and the expect fails.
    QTest::newRow("only one CR is a line end")
        << QByteArray("USER ann\r\r\n") << false << QByteArray("USER ann\r")
        << QStringList{"step 2 (expect \"USER ann\"): got \"USER ann\\r\""};
    // After the failed expect, the reply step still runs and fails on the closed socket, which
    // gives two failures.
    QTest::newRow("closed before the command")
        << QByteArray() << true << QByteArray()
        << QStringList{"step 2 (expect \"USER ann\"): control connection closed by the client",
                       "step 3 (reply \"331 Password\"): control connection is closed"};
    QTest::newRow("unterminated line at close")
        << QByteArray("USER ann") << true << QByteArray("USER ann")
        << QStringList{"step 2 (expect \"USER ann\"): connection closed after an unterminated "
                       "line \"USER ann\"",
                       "step 3 (reply \"331 Password\"): control connection is closed"};
    // The 300 ms matches the step timeout that failures() sets.
    QTest::newRow("silent client times out")
        << QByteArray() << false << QByteArray()
        << QStringList{"step 2 (expect \"USER ann\"): timed out after 300 ms"};
}

void TestScriptedFtpServer::failures()
{
    QFETCH(QByteArray, clientSends);
    QFETCH(bool, clientCloses);
    QFETCH(QByteArray, recorded);
    QFETCH(QStringList, expectedFailures);

    ScriptedFtpServer server;
    // A short timeout keeps the silent-client row fast, well inside the 3000 ms given to
    // waitForScriptEnd.
    server.setStepTimeout(300);
    server.reply("220 Ready").expect("USER ann").reply("331 Password");
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write(clientSends);
    if (clientCloses)
        client.disconnectFromHost();

    // A close ends the wait at once: its failure text differs from the time-out's.
    QVERIFY(server.waitForScriptEnd(3000));
    QCOMPARE(server.failures(), expectedFailures);
    // Rows with QByteArray() expect an empty transcript; isNull tells them apart from a recorded
    // empty line.
    QCOMPARE(server.transcript(),
             recorded.isNull() ? QList<QByteArray>() : QList<QByteArray>{recorded});
}

void TestScriptedFtpServer::sendsBytesExactly_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");

    QTest::newRow("bare LF") << QList<QByteArray>{"220-first\n", "220 last\n"};
    // Splits land inside the CRLF too; the client must see the chunks joined with nothing added.
    QTest::newRow("partial lines") << QList<QByteArray>{"22", "0 Rea", "dy\r", "\n"};
    QTest::newRow("NUL bytes") << QList<QByteArray>{QByteArray("220 a\0b\r\n", 9)};
    // A 300000-byte line checks that a large write arrives whole.
    QTest::newRow("huge line") << QList<QByteArray>{"220 " + QByteArray(300000, 'x') + "\r\n"};
}

void TestScriptedFtpServer::sendsBytesExactly()
{
    QFETCH(QList<QByteArray>, chunks);

    ScriptedFtpServer server;
    QByteArray expected;
    for (const QByteArray& chunk : chunks) {
        // The delay after each chunk lets it reach the client in a separate read.
        server.send(chunk).delay(20);
        expected += chunk;
    }
    // The close lets readUntilClosed return once everything is sent.
    server.closeControl();
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readUntilClosed(client), expected);
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.failures(), QStringList());
}

void TestScriptedFtpServer::passiveDownload_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QString>("replyPattern");
    // Capture groups of the port: high byte (0 when the port is whole), low byte or whole
    // port, and a second copy of the whole port (0 when absent).
    QTest::addColumn<int>("hiGroup");
    QTest::addColumn<int>("loGroup");
    QTest::addColumn<int>("copyGroup");

    const QHostAddress v4(QHostAddress::LocalHost);
    const QHostAddress v6(QHostAddress::LocalHostIPv6);
    // Shared by three rows: plain PASV on IPv6 and EPSV in either family all give the default 229
    // reply.
    const QString epsv = R"(^229 Entering Extended Passive Mode \(\|\|\|(\d+)\|\)$)";
    QTest::newRow("PASV") << v4 << false << QByteArray()
                          << R"(^227 Entering Passive Mode \(127,0,0,1,(\d+),(\d+)\)\.$)" << 1 << 2
                          << 0;
    // Groups 1 and 2 are p1 and p2 from %1, and group 3 is the bare port from %2; the two must
    // agree.
    QTest::newRow("PASV, own format")
        << v4 << false << QByteArray("227 =%1 port %2")
        << R"(^227 =127,0,0,1,(\d+),(\d+) port (\d+)$)" << 1 << 2 << 3;
    QTest::newRow("PASV on IPv6 is EPSV") << v6 << false << QByteArray() << epsv << 0 << 1 << 0;
    QTest::newRow("EPSV on IPv4") << v4 << true << QByteArray() << epsv << 0 << 1 << 0;
    // Here %2 comes before %1, so group 1 is the bare port and group 2 the port inside |||port|.
    QTest::newRow("EPSV, own format") << v6 << true << QByteArray("229 (!!!%2!) %1")
                                      << R"(^229 \(!!!(\d+)!\) \|\|\|(\d+)\|$)" << 0 << 1 << 2;
}

void TestScriptedFtpServer::passiveDownload()
{
    QFETCH(QHostAddress, address);
    QFETCH(bool, extended);
    QFETCH(QByteArray, format);
    QFETCH(QString, replyPattern);
    QFETCH(int, hiGroup);
    QFETCH(int, loGroup);
    QFETCH(int, copyGroup);

    const QByteArray listing = "-rw-r--r-- 1 u g 5 Jan 1 2020 a.txt\r\nbare\nend";
    ScriptedFtpServer server;
    server.setListenAddress(address);
    server.reply("220 Ready").expect(extended ? "EPSV" : "PASV");
    if (extended)
        server.replyEpsv(format);
    else
        server.replyPasv(format);
    server.expect("LIST").reply("150 Here").acceptData().sendData(listing).closeData();
    server.reply("226 Done");
    // A machine that cannot listen on the row's address skips the row instead of failing it.
    if (!server.start())
        QSKIP("cannot listen on this address");

    QTcpSocket client;
    QVERIFY(connectTo(client, address, server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write(extended ? "EPSV\r\n" : "PASV\r\n");
    // chopped(2) drops the CRLF so that the pattern's $ anchors on the reply text itself.
    const QString reply = QString::fromLatin1(readLine(client)).chopped(2);
    const QRegularExpressionMatch match = QRegularExpression(replyPattern).match(reply);
    QVERIFY2(match.hasMatch(), qPrintable(reply));
    // For example, groups holding 4 and 1 give 4*256+1 = 1025; for a whole port, hiGroup is 0 and
    // only loGroup counts.
    const int port =
        (hiGroup ? match.captured(hiGroup).toInt() * 256 : 0) + match.captured(loGroup).toInt();
    if (copyGroup)
        QCOMPARE(match.captured(copyGroup).toInt(), port);

    // LIST goes out before the data connection is made; the listener holds the connection until
    // acceptData takes it.
    client.write("LIST\r\n");
    QTcpSocket data;
    QVERIFY(connectTo(data, address, quint16(port)));
    QCOMPARE(readLine(client), "150 Here\r\n");
    QCOMPARE(readUntilClosed(data), listing);
    QCOMPARE(readLine(client), "226 Done\r\n");
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.failures(), QStringList());
    // The recorded data peer is the client's own address, showing the connection came in through
    // the passive listener.
    QCOMPARE(server.lastDataPeer(), address);
}

void TestScriptedFtpServer::upload()
{
    // Fills 1 MiB with a varied byte pattern, so a lost or reordered chunk would change the
    // comparison.
    QByteArray payload(1 << 20, '\0');
    for (int i = 0; i < payload.size(); ++i)
        payload[i] = char(i * 7 % 251);

    ScriptedFtpServer server;
    server.reply("220 Ready").expect("PASV").replyPasv().expect("STOR f").acceptData();
    server.reply("150 Go").readDataUntilClosed().reply("226 Stored");
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write("PASV\r\n");
    const quint16 port = pasvPort(readLine(client));
    client.write("STOR f\r\n");
    QTcpSocket data;
    QVERIFY(connectTo(data, server.address(), port));
    QCOMPARE(readLine(client), "150 Go\r\n");
    // Data written before the step began must be collected as well.
    data.write(payload);
    // Every byte leaves the client before the close, so the server reads all of them before it
    // sees EOF.
    while (data.bytesToWrite() > 0)
        QVERIFY(data.waitForBytesWritten(5000));
    data.disconnectFromHost();
    QCOMPARE(readLine(client), "226 Stored\r\n");
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.failures(), QStringList());
    // Comparing sizes first gives a readable message; the full comparison that follows does not
    // print the megabyte.
    QCOMPARE(server.receivedData().size(), payload.size());
    QVERIFY(server.receivedData() == payload);
}

void TestScriptedFtpServer::activeMode_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<QByteArray>("format");

    QTest::newRow("PORT") << QHostAddress(QHostAddress::LocalHost)
                          << QByteArray("PORT 127,0,0,1,%1,%2");
    QTest::newRow("port in lower case")
        << QHostAddress(QHostAddress::LocalHost) << QByteArray("port 127,0,0,1,%1,%2");
    // %3 is the whole port, while %1 and %2 are its high and low bytes; activeMode fills them in.
    QTest::newRow("EPRT IPv4") << QHostAddress(QHostAddress::LocalHost)
                               << QByteArray("EPRT |1|127.0.0.1|%3|");
    QTest::newRow("EPRT IPv6") << QHostAddress(QHostAddress::LocalHostIPv6)
                               << QByteArray("EPRT |2|::1|%3|");
    QTest::newRow("EPRT other delimiter")
        << QHostAddress(QHostAddress::LocalHost) << QByteArray("EPRT !1!127.0.0.1!%3!");
}

void TestScriptedFtpServer::activeMode()
{
    QFETCH(QHostAddress, address);
    QFETCH(QByteArray, format);

    // Stands as the client's data listener, which the server must connect back to.
    QTcpServer listener;
    if (!listener.listen(address))
        QSKIP("cannot listen on this address");
    const quint16 port = listener.serverPort();
    const QByteArray command = QByteArray(format)
                                   .replace("%1", QByteArray::number(port / 256))
                                   .replace("%2", QByteArray::number(port % 256))
                                   .replace("%3", QByteArray::number(port));

    ScriptedFtpServer server;
    server.setListenAddress(address);
    // expect(command) checks the exact PORT/EPRT text, while the runner parses that same line as
    // it arrives.
    server.reply("220 Ready").expect(command).reply("200 OK").expect("RETR f").connectData();
    server.reply("150 Go").sendData("payload").closeData().reply("226 Sent");
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, address, server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write(command + "\r\n");
    QCOMPARE(readLine(client), "200 OK\r\n");
    client.write("RETR f\r\n");
    // The RETR must be on the wire before blocking in waitForNewConnection, since this thread runs
    // no event loop there.
    QVERIFY(client.waitForBytesWritten(5000));
    // On failure the message shows the server's failures, which explain why connectData did not
    // connect.
    QVERIFY2(listener.waitForNewConnection(5000), qPrintable(server.failures().join('\n')));
    std::unique_ptr<QTcpSocket> data(listener.nextPendingConnection());
    // The closeData step closes the connection after sending, so this returns with the whole
    // payload.
    QCOMPARE(readUntilClosed(*data), "payload");
    QCOMPARE(readLine(client), "150 Go\r\n");
    QCOMPARE(readLine(client), "226 Sent\r\n");
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.failures(), QStringList());
}

void TestScriptedFtpServer::activeModeRefused_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QString>("connectFailure");
    QTest::addColumn<QString>("sendFailure");

    const QString none = "no data connection";
    QTest::newRow("no PORT at all")
        << QByteArray("NOOP") << "no PORT or EPRT command received" << none;
    // Five fields instead of six.
    QTest::newRow("short PORT") << QByteArray("PORT 127,0,0,1,4")
                                << "last PORT was not understood: \"127,0,0,1,4\"" << none;
    QTest::newRow("PORT byte over 255")
        << QByteArray("PORT 127,0,0,256,4,1") << "last PORT was not understood: \"127,0,0,256,4,1\""
        << none;
    QTest::newRow("EPRT family mismatch")
        << QByteArray("EPRT |2|127.0.0.1|1025|")
        << "last EPRT was not understood: \"|2|127.0.0.1|1025|\"" << none;
    // Port 0 fails the range check.
    QTest::newRow("EPRT port zero") << QByteArray("EPRT |1|127.0.0.1|0|")
                                    << "last EPRT was not understood: \"|1|127.0.0.1|0|\"" << none;
    // A third host named by the client is never contacted.
    QTest::newRow("another host")
        << QByteArray("PORT 127,0,0,2,4,1")
        << "refusing to connect to 127.0.0.2, which is not the client's address 127.0.0.1" << none;
    // %1 is replaced by a port that is bound but not listening.
    QTest::newRow("nobody listening")
        << QByteArray("EPRT |1|127.0.0.1|%1|") << "could not connect: Connection refused"
        << "data connection is closed";
}

void TestScriptedFtpServer::activeModeRefused()
{
    QFETCH(QByteArray, command);
    QFETCH(QString, connectFailure);
    QFETCH(QString, sendFailure);

    // The closed port fills the %1 of the last row; the other rows contain no %1.
    ClosedPort closed;
    command.replace("%1", QByteArray::number(closed.port()));
    ScriptedFtpServer server;
    // expectAny accepts whatever command arrives, and its PORT/EPRT has already been parsed by
    // then; the two failing steps still let the final reply go out.
    server.expectAny().connectData().sendData("x").reply("226 Sent");
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    client.write(command + "\r\n");
    QCOMPARE(readLine(client), "226 Sent\r\n");
    QVERIFY(server.waitForScriptEnd());
    // Failures name the 1-based step: connectData is step 2 after expectAny, and sendData is step
    // 3 with its byte count.
    QCOMPARE(server.failures(), (QStringList{"step 2 (connectData): " + connectFailure,
                                             "step 3 (sendData 1 bytes): " + sendFailure}));
}

void TestScriptedFtpServer::closeAndExtraConnections()
{
    ScriptedFtpServer server;
    server.reply("220 Ready").expect("QUIT").reply("221 Bye").closeControl();
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");

    // A second connection is counted and gets nothing.
    QTcpSocket second;
    QVERIFY(connectTo(second, server.address(), server.port()));
    // Polled, because the server thread counts the connection some time after connectTo returns.
    QTRY_COMPARE(server.connectionCount(), 2);
    second.write("USER x\r\n");
    // 200 ms without any reply shows that the extra connection gets neither a greeting nor an
    // answer.
    QVERIFY(!second.waitForReadyRead(200));
    QCOMPARE(second.state(), QAbstractSocket::ConnectedState);

    client.write("QUIT\r\n");
    QCOMPARE(readLine(client), "221 Bye\r\n");
    // The closeControl step closes the connection, so nothing more arrives.
    QCOMPARE(readUntilClosed(client), QByteArray());
    QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.transcript(), QList<QByteArray>{"QUIT"});
    QCOMPARE(server.failures(), QStringList());
}

void TestScriptedFtpServer::stepsAddedAfterStart()
{
    ScriptedFtpServer server;
    server.reply("220 Ready");
    QVERIFY(server.start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server.address(), server.port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    QVERIFY(server.waitForScriptEnd());

    // Appended after the script ended: they continue from where it stopped, and the earlier end
    // must not count for them.
    server.expect("SYST").reply("215 UNIX");
    // The pending expect keeps the script unfinished, so waiting 100 ms returns false.
    QVERIFY(!server.waitForScriptEnd(100));
    client.write("SYST\r\n");
    QCOMPARE(readLine(client), "215 UNIX\r\n");
    QVERIFY(server.waitForScriptEnd());
    QCOMPARE(server.failures(), QStringList());
}

void TestScriptedFtpServer::destroyedWhileConnected()
{
    auto server = std::make_unique<ScriptedFtpServer>();
    // The passive reply follows USER directly; what matters is that both a control and a data
    // connection are open when the server is destroyed.
    server->reply("220 Ready").expect("USER a").replyPasv().acceptData();
    QVERIFY(server->start());
    QTcpSocket client;
    QVERIFY(connectTo(client, server->address(), server->port()));
    QCOMPARE(readLine(client), "220 Ready\r\n");
    client.write("USER a\r\n");
    QTcpSocket data;
    QVERIFY(connectTo(data, server->address(), pasvPort(readLine(client))));

    QElapsedTimer elapsed;
    elapsed.start();
    // Destruction stops the runner thread and must close both connections; the 2000 ms bound shows
    // it does not sit out a step time-out.
    server.reset();
    QVERIFY(elapsed.elapsed() < 2000);
    QCOMPARE(readUntilClosed(client), QByteArray());
    QCOMPARE(client.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(readUntilClosed(data), QByteArray());
}

void TestScriptedFtpServer::closedPortRefuses()
{
    ClosedPort closed;
    QVERIFY(closed.port() != 0);
    QTcpSocket client;
    // Connecting to the ClosedPort port must be refused, as the "nobody listening" row of
    // activeModeRefused expects.
    QVERIFY(!connectTo(client, closed.address(), closed.port()));
    QCOMPARE(client.error(), QAbstractSocket::ConnectionRefusedError);
}

QTEST_GUILESS_MAIN(TestScriptedFtpServer)
#include "tst_scriptedftpserver.moc"
