// The client over TLS against real servers: vsftpd, which insists that each data connection
// resumes the control connection's TLS session, and pyftpdlib's TLS handler, whose transcript
// shows what went out before the handshake. Exact wire cases against the scripted server.
#include "RecordingSink.h"
#include "ScriptedFtpServer.h"
#include "TestCertificate.h"
#include "TlsFtpServer.h"
#include "VsftpdServer.h"
#include "ftp/FtpClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Drives the client with TLS security settings against three kinds of peer: vsftpd and pyftpdlib
// TLS servers started per test, and a scripted server that follows a fixed reply sequence and
// records what arrived. initTestCase makes the test certificate once, and its files are handed to
// every real server. TrustingSink stands in for the owner's answers: tests can accept or reject
// the certificate, allow or refuse the plain fallback, and count how often each was asked. Server
// transcripts and logs show which commands went out in clear and which under TLS.
const QString kUser = QStringLiteral("tester");
const QString kPassword = QStringLiteral("Tls-s3cret-pw");

// Accepts every certificate, and remembers what it was shown.
class TrustingSink : public RecordingSink
{
public:
    // Records every certificate it is shown, so tests can count handshakes and inspect the leaf,
    // then answers with m_bAccept.
    bool OnCertificate(const CPeerCertificate& peer) override
    {
        m_peers.append(peer);
        return m_bAccept;
    }
    // Counts each fallback question and answers with m_bAllowPlain; tests read the count to prove
    // whether the question was asked at all.
    bool OnPlainFallback(const QString&, quint16) override
    {
        ++m_nFallbackAsked;
        return m_bAllowPlain;
    }

    bool m_bAccept = true;
    bool m_bAllowPlain = true;
    int m_nFallbackAsked = 0;
    QList<CPeerCertificate> m_peers;
};

// Same listing helper as the plain tests: a failed List yields an empty list, and the entry filled
// by the final NextEntry call, which returns false, is still kept.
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

// Returns the first event containing part, or an empty array when none does, so isEmpty() means
// the text never appeared.
QByteArray EventWith(const QByteArrayList& events, const QByteArray& part)
{
    for (const QByteArray& e : events) {
        if (e.contains(part))
            return e;
    }
    return {};
}

// An unreadable file gives an empty list. Blank lines are dropped, so a trailing newline adds no
// entry.
QStringList ReadLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestFtpClientTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void vsftpdResumesSession_data();
    void vsftpdResumesSession();
    void pyftpdlibSession_data();
    void pyftpdlibSession();
    void requireRefusedByPlainServer();
    void ifAvailableFallsBack_data();
    void ifAvailableFallsBack();
    void rejectedCertificateSendsNothingSecret();
    void failedHandshakeSendsNothingSecret();
    void tlsSetUpComesBeforeLogin();

private:
    // Outlives every test, so the certificate and key files stay on disk for all servers.
    QTemporaryDir m_certDir;
    CTestCertificate m_cert;
};

void TestFtpClientTls::initTestCase()
{
    QVERIFY(m_certDir.isValid());
    // Runs once before all tests. Make writes the certificate and key into m_certDir, and Error
    // explains a failure.
    QVERIFY2(m_cert.Make(m_certDir.path()), qPrintable(m_cert.Error()));
}

void TestFtpClientTls::vsftpdResumesSession_data()
{
    QTest::addColumn<QString>("tlsMax");
    QTest::addColumn<bool>("passive");
    QTest::newRow("TLS 1.3 passive") << QStringLiteral("1.3") << true;
    QTest::newRow("TLS 1.3 active") << QStringLiteral("1.3") << false;
    QTest::newRow("TLS 1.2 passive") << QStringLiteral("1.2") << true;
    QTest::newRow("TLS 1.2 active") << QStringLiteral("1.2") << false;
}

// vsftpd refuses a data connection that does not resume the control connection's session
// ("522 SSL connection failed: session reuse required").
void TestFtpClientTls::vsftpdResumesSession()
{
    QFETCH(QString, tlsMax);
    QFETCH(bool, passive);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // Gives the owner read, write and search rights on the served folder, and group and others
    // only read and search.
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther);
    QFile file(root.filePath(QStringLiteral("hello.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello\n");
    file.close();
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));

    CVsftpdServer server;
    CVsftpdServer::Options options;
    options.strTlsMax = tlsMax;
    QVERIFY2(server.Start(root.path(), m_cert.CertFile(), m_cert.KeyFile(), options),
             qPrintable(server.Error()));

    TrustingSink sink;
    CFtpClient client;
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    // Anonymous login passes no password (std::nullopt). On failure, the message lists every
    // recorded event.
    QVERIFY2(client.Login(QStringLiteral("127.0.0.1"), QByteArray("anonymous"), std::nullopt,
                          server.Port(), passive),
             sink.Events().join('\n'));
    QVERIFY(client.IsEncrypted());
    QVERIFY(client.IsProtected());
    // Exactly one certificate was offered during login.
    QCOMPARE(sink.m_peers.size(), 1);
    QCOMPARE(sink.m_peers.first().Leaf().subjectInfo(QSslCertificate::CommonName).value(0),
             QStringLiteral("localhost"));
    // The test certificate is self-signed, so the system store does not trust it; acceptance came
    // from the sink alone.
    QVERIFY(!sink.m_peers.first().IsSystemTrusted());
    const QByteArray established = EventWith(sink.Events(), "TLS connection established");
    // For example, tlsMax "1.2" requires "TLSv1.2" in the established-connection event, proving
    // the version cap took effect.
    QVERIFY2(established.contains("TLSv" + tlsMax.toLatin1()), established);

    // Twice: each listing's data connection resumes the session anew.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(ListNames(client), QByteArrayList({"hello.txt", "sub"}));
        QVERIFY2(sink.Errors().isEmpty(), sink.Errors().join('\n'));
    }
    QVERIFY(client.ChangeDir("sub"));
    QVERIFY(!client.List()); // an empty folder is still a clean data connection
    // After the two clean listings, the empty folder's error is the only one.
    QCOMPARE(sink.Errors(), QByteArrayList{"No files found"});
    QVERIFY(client.Logout());
    // Fails if the server log holds a 522 reply, and prints the log.
    QVERIFY2(!server.Log().contains(QLatin1String("\"522 ")), qPrintable(server.Log()));
}

void TestFtpClientTls::pyftpdlibSession_data()
{
    QTest::addColumn<QString>("tlsMax");
    QTest::addColumn<bool>("passive");
    QTest::addColumn<QString>("host");
    const QString v4 = QStringLiteral("127.0.0.1");
    const QString v6 = QStringLiteral("::1"); // EPSV and EPRT
    QTest::newRow("TLS 1.3 passive") << QStringLiteral("1.3") << true << v4;
    QTest::newRow("TLS 1.3 active") << QStringLiteral("1.3") << false << v4;
    QTest::newRow("TLS 1.2 passive") << QStringLiteral("1.2") << true << v4;
    QTest::newRow("TLS 1.2 active") << QStringLiteral("1.2") << false << v4;
    QTest::newRow("TLS 1.3 EPSV") << QStringLiteral("1.3") << true << v6;
    QTest::newRow("TLS 1.3 EPRT") << QStringLiteral("1.3") << false << v6;
}

// Nothing but AUTH TLS goes out before the handshake, and PROT P is in force for every listing.
void TestFtpClientTls::pyftpdlibSession()
{
    QFETCH(QString, tlsMax);
    QFETCH(bool, passive);
    QFETCH(QString, host);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QFile file(root.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a");
    file.close();
    // Placed beside the served folder, not inside it, so the transcript never appears in the
    // listing, which must contain only a.txt. For the same reason it is removed by hand below.
    const QString transcript =
        root.filePath(QStringLiteral("../transcript-") + QFileInfo(root.path()).fileName());
    CTlsFtpServer server;
    CTlsFtpServer::Options options;
    options.strTlsMax = tlsMax;
    options.strTranscript = transcript;
    options.strHost = host;
    QVERIFY2(
        server.Start(root.path(), kUser, kPassword, m_cert.CertFile(), m_cert.KeyFile(), options),
        qPrintable(server.Error()));

    TrustingSink sink;
    CFtpClient client;
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    QVERIFY2(client.Login(host, kUser.toUtf8(), kPassword.toUtf8(), server.Port(), passive),
             sink.Events().join('\n'));
    for (int i = 0; i < 2; ++i) {
        const QByteArrayList names = ListNames(client);
        QVERIFY2(names == QByteArrayList{"a.txt"}, sink.Events().join('\n'));
    }
    // SendRaw returns a positive value for a command sent over the protected control connection.
    QVERIFY(client.SendRaw("SITE HELP") > 0);
    QVERIFY(client.Logout());
    server.Stop();

    // The transcript is read only after the server has stopped.
    const QStringList lines = ReadLines(transcript);
    QFile::remove(transcript);
    QVERIFY(!lines.isEmpty());
    // Each transcript line starts with PLAIN or TLS for the control channel, or DATA for a
    // transfer; only AUTH TLS may be PLAIN.
    QCOMPARE(lines.first(), QStringLiteral("PLAIN AUTH TLS"));
    bool protected_ = false;
    for (const QString& line : lines.mid(1)) {
        QVERIFY2(!line.startsWith(QLatin1String("PLAIN")), qPrintable(line));
        // A DATA line passes only if PROT P was already seen and the line itself reports prot=P.
        if (line == QLatin1String("TLS PROT P"))
            protected_ = true;
        if (line.startsWith(QLatin1String("DATA")))
            QVERIFY2(protected_ && line.endsWith(QLatin1String("prot=P")), qPrintable(line));
    }
    QVERIFY(lines.contains(QStringLiteral("DATA LIST prot=P")) ||
            lines.contains(QStringLiteral("DATA MLSD prot=P")));
    const bool v6 = host.contains(QLatin1Char(':'));
    const QString mode = v6 ? (passive ? QStringLiteral("TLS EPSV") : QStringLiteral("TLS EPRT"))
                            : (passive ? QStringLiteral("TLS PASV") : QStringLiteral("TLS PORT"));
    QVERIFY2(std::any_of(lines.begin(), lines.end(),
                         [&mode](const QString& line) { return line.startsWith(mode); }),
             qPrintable(lines.join(QLatin1Char('\n'))));
}

// Under "require", a server without TLS ends the attempt after AUTH TLS, and the user is told
// how to connect without encryption.
void TestFtpClientTls::requireRefusedByPlainServer()
{
    ScriptedFtpServer server;
    // The script greets, waits for AUTH TLS, then refuses it with 500.
    server.reply("220 Ready").expect("AUTH TLS").reply("500 AUTH not understood");
    QVERIFY(server.start());
    TrustingSink sink;
    CFtpClient client;
    // Bounds the client's waits, so a stall fails the test instead of hanging it.
    client.SetTimeout(3000);
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    QVERIFY(!client.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"), QByteArray("pw"),
                          server.port(), true));
    QVERIFY(server.waitForScriptEnd());
    // QTRY_COMPARE waits until the server has recorded what arrived, and nothing beyond AUTH TLS
    // may have.
    QTRY_COMPARE(server.transcript(), QList<QByteArray>{"AUTH TLS"});
    const QByteArrayList errors = sink.Errors();
    QCOMPARE(errors.size(), 1);
    // The single error names the refusal and quotes the exact option for connecting without
    // encryption.
    QVERIFY2(errors.first().contains("AUTH TLS refused") &&
                 errors.first().contains("\"Only use plain FTP (insecure)\""),
             errors.first());
    // RequireTls never asks about falling back.
    QCOMPARE(sink.m_nFallbackAsked, 0);
}

void TestFtpClientTls::ifAvailableFallsBack_data()
{
    QTest::addColumn<bool>("allowPlain");
    QTest::newRow("allowed") << true;
    QTest::newRow("declined") << false;
}

// Under "if available", a refusal falls back to plain FTP once the owner agrees.
void TestFtpClientTls::ifAvailableFallsBack()
{
    QFETCH(bool, allowPlain);
    ScriptedFtpServer server;
    server.reply("220 Ready").expect("AUTH TLS").reply("502 No TLS here");
    // The script continues only when the owner allows plain FTP, expecting the plain login
    // sequence USER, PASS, SYST, FEAT.
    if (allowPlain)
        server.expect("USER admin")
            .reply("331 pw")
            .expect("PASS pw")
            .reply("230 ok")
            .expect("SYST")
            .reply("215 UNIX")
            .expect("FEAT")
            .reply("211 none");
    QVERIFY(server.start());
    TrustingSink sink;
    sink.m_bAllowPlain = allowPlain;
    CFtpClient client;
    client.SetTimeout(3000);
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::TlsIfAvailable);
    // Login succeeds exactly when the fallback was allowed.
    QCOMPARE(client.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"), QByteArray("pw"),
                          server.port(), true),
             allowPlain);
    QVERIFY(server.waitForScriptEnd());
    // The question is asked once, whether the answer is yes or no.
    QCOMPARE(sink.m_nFallbackAsked, 1);
    QVERIFY(!client.IsEncrypted());
    // On refusal, the client sends nothing after AUTH TLS.
    if (!allowPlain)
        QTRY_COMPARE(server.transcript(), QList<QByteArray>{"AUTH TLS"});
}

// A certificate the owner refuses ends the attempt after the handshake: no USER, no PASS.
void TestFtpClientTls::rejectedCertificateSendsNothingSecret()
{
    QTemporaryDir root;
    const QString transcript = root.filePath(QStringLiteral("transcript"));
    CTlsFtpServer server;
    CTlsFtpServer::Options options;
    options.strTranscript = transcript;
    QVERIFY2(
        server.Start(root.path(), kUser, kPassword, m_cert.CertFile(), m_cert.KeyFile(), options),
        qPrintable(server.Error()));
    TrustingSink sink;
    sink.m_bAccept = false;
    CFtpClient client;
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    QVERIFY(!client.Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), kPassword.toUtf8(),
                          server.Port(), true));
    QCOMPARE(sink.m_peers.size(), 1);
    // The sink received the certificate with a SHA-256 fingerprint, so the owner had something to
    // judge.
    QVERIFY(!sink.m_peers.first().Sha256Fingerprint().isEmpty());
    server.Stop();
    // Only the plain AUTH TLS reached the server: no USER or PASS followed, in clear or encrypted.
    QCOMPARE(ReadLines(transcript), QStringList{QStringLiteral("PLAIN AUTH TLS")});
    QVERIFY(EventWith(sink.Events(), "PASS").isEmpty());

    // Without an owner's word only what the system trusts goes through: a self-signed one not.
    CFtpClient bare;
    // No event sink is set, so nobody can accept the self-signed certificate and the login must
    // fail.
    bare.SetSecurity(FtpSecurity::RequireTls);
    CTlsFtpServer again;
    QVERIFY(again.Start(root.path(), kUser, kPassword, m_cert.CertFile(), m_cert.KeyFile(), {}));
    QVERIFY(!bare.Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), kPassword.toUtf8(),
                        again.Port(), true));
}

// A server that says 234 and then does not speak TLS gets no secret: the handshake fails and
// the attempt ends there.
void TestFtpClientTls::failedHandshakeSendsNothingSecret()
{
    ScriptedFtpServer server;
    // Agrees with 234, waits 200, then sends plain text where a TLS record should come.
    server.reply("220 Ready")
        .expect("AUTH TLS")
        .reply("234 go ahead")
        .delay(200)
        .send("this is not a TLS record\r\n");
    QVERIFY(server.start());
    TrustingSink sink;
    CFtpClient client;
    client.SetTimeout(3000);
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    QVERIFY(!client.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"),
                          QByteArray("Handshake-secret"), server.port(), true));
    QVERIFY(server.waitForScriptEnd());
    // Gives any bytes the client sends after the failed handshake time to reach the server before
    // they are inspected.
    QTest::qWait(200);
    const QByteArray raw = server.rawControlBytes();
    QVERIFY(raw.startsWith("AUTH TLS\r\n"));
    // Nothing of the login may appear on the wire: no USER, no PASS, no password bytes.
    QVERIFY(!raw.contains("USER") && !raw.contains("PASS") && !raw.contains("Handshake-secret"));
    // No certificate was ever shown to the sink, since the handshake never got that far.
    QVERIFY(sink.m_peers.isEmpty());
    // The handshake error must point the user to plain FTP.
    QVERIFY2(EventWith(sink.Events(), "E:TLS handshake failed").contains("plain FTP"),
             sink.Events().join('\n'));
}

// AUTH TLS, PBSZ 0 and PROT P, in that order, before USER and PASS.
void TestFtpClientTls::tlsSetUpComesBeforeLogin()
{
    QTemporaryDir root;
    const QString transcript = root.filePath(QStringLiteral("transcript"));
    CTlsFtpServer server;
    CTlsFtpServer::Options options;
    options.strTranscript = transcript;
    QVERIFY(
        server.Start(root.path(), kUser, kPassword, m_cert.CertFile(), m_cert.KeyFile(), options));
    TrustingSink sink;
    CFtpClient client;
    client.SetEventSink(&sink);
    client.SetSecurity(FtpSecurity::RequireTls);
    QVERIFY(client.Login(QStringLiteral("127.0.0.1"), kUser.toUtf8(), kPassword.toUtf8(),
                         server.Port(), true));
    client.Logout();
    server.Stop();
    const QStringList lines = ReadLines(transcript);
    // Gives a clearer failure than the five-line comparison when the transcript is short.
    QVERIFY(lines.size() >= 5);
    // The fifth line is "TLS PASS " followed by the clear password, showing it went out only
    // inside TLS.
    QCOMPARE(lines.mid(0, 5),
             QStringList({QStringLiteral("PLAIN AUTH TLS"), QStringLiteral("TLS PBSZ 0"),
                          QStringLiteral("TLS PROT P"), QStringLiteral("TLS USER tester"),
                          QStringLiteral("TLS PASS ") + kPassword}));
}

QTEST_MAIN(TestFtpClientTls)
#include "tst_ftpclient_tls.moc"
