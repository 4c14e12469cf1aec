// Transfers over TLS against vsftpd, which requires every data connection to resume the
// control connection's TLS session: downloads and uploads in both TLS versions (passive also
// when active mode was asked for), with the certificate pinned the way the console hands it
// on, and a changed certificate refused before the login.
#include "RecordingDisplay.h"
#include "TestCertificate.h"
#include "TransferFixture.h"
#include "VsftpdServer.h"
#include "engine/TransferEngine.h"
#include "ftp/PeerCertificate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferFixture;

namespace {

// Reads the certificate file made by CTestCertificate in the default PEM form. A file that cannot
// be opened gives a null certificate.
QSslCertificate Load(const CTestCertificate& made)
{
    QFile file(made.CertFile());
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll()) : QSslCertificate();
}

} // namespace

// Each test starts its own vsftpd on a fresh folder. The two certificates made once in
// initTestCase serve as the pinned one and a different one.
class TestTransferTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void changedCertificateRefused();
    void unpinnedSelfSignedRefused();

private:
    TransferRequest Request(quint16 port, bool download, const QByteArray& remote,
                            const QString& local, bool passive) const;

    // Holds folders a and b, one per certificate, so the files of the two certificates stay apart.
    QTemporaryDir m_dir;
    // The certificate whose public key every request pins.
    CTestCertificate m_cert;
    // A second certificate, served when the server must not match the pin.
    CTestCertificate m_other;
};

void TestTransferTls::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("a")));
    QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("b")));
    QVERIFY2(m_cert.Make(m_dir.filePath(QStringLiteral("a"))), qPrintable(m_cert.Error()));
    QVERIFY2(m_other.Make(m_dir.filePath(QStringLiteral("b"))), qPrintable(m_other.Error()));
}

// Builds a loopback download or upload for vsftpd's anonymous login with TLS required. The pin is
// taken from m_cert, so only a server using m_cert's key gets past the handshake.
TransferRequest TestTransferTls::Request(quint16 port, bool download, const QByteArray& remote,
                                         const QString& local, bool passive) const
{
    TransferRequest request = LoopbackRequest(port, download, remote, local, passive);
    request.login.strUserName.clear(); // vsftpd's anonymous account
    request.login.strPassword.clear();
    request.login.eSecurity = FtpSecurity::RequireTls;
    request.login.baPinnedKey = CPeerCertificate::PublicKeyPin(Load(m_cert));
    // Replacing the target is not asked about, so the run needs no answer from the display.
    request.bPromptReplace = false;
    return request;
}

// Each TLS version is run both passive and with active mode asked for. roundTrip expects passive
// data connections in both cases.
void TestTransferTls::roundTrip_data()
{
    QTest::addColumn<QString>("tlsMax");
    QTest::addColumn<bool>("passive");
    QTest::newRow("TLS 1.3 passive") << QStringLiteral("1.3") << true;
    QTest::newRow("TLS 1.3 active asked") << QStringLiteral("1.3") << false;
    QTest::newRow("TLS 1.2 passive") << QStringLiteral("1.2") << true;
    QTest::newRow("TLS 1.2 active asked") << QStringLiteral("1.2") << false;
}

void TestTransferTls::roundTrip()
{
    QFETCH(QString, tlsMax);
    QFETCH(bool, passive);
    QTemporaryDir root;
    QTemporaryDir local;
    QVERIFY(root.isValid() && local.isValid());
    // Write access for others lets the server's anonymous account create up.bin in this folder.
    QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
    // Just over 3 MiB of random bytes, so the comparison cannot pass by chance.
    const QByteArray data = RandomBytes(3 * 1024 * 1024 + 17);
    writeFile(root.filePath(QStringLiteral("remote.bin")), data);
    CVsftpdServer server;
    CVsftpdServer::Options options;
    options.strTlsMax = tlsMax;
    QVERIFY2(server.Start(root.path(), m_cert.CertFile(), m_cert.KeyFile(), options),
             qPrintable(server.Error()));

    const QString downloaded = local.filePath(QStringLiteral("down.bin"));
    {
        CTransferEngine engine(Request(server.Port(), true, root.path().toUtf8() + "/remote.bin",
                                       downloaded, passive));
        RecordingDisplay display;
        QVERIFY(RunToEnd(engine, display));
        QVERIFY2(!display.Failed(), qPrintable(display.Error() + server.Log()));
    }
    QCOMPARE(readFile(downloaded), data);
    {
        // The upload sends the file that was just downloaded, so it runs only after the download
        // has been compared.
        CTransferEngine engine(
            Request(server.Port(), false, root.path().toUtf8() + "/up.bin", downloaded, passive));
        RecordingDisplay display;
        QVERIFY(RunToEnd(engine, display));
        QVERIFY2(!display.Failed(), qPrintable(display.Error() + server.Log()));
    }
    QCOMPARE(readFile(root.filePath(QStringLiteral("up.bin"))), data);
    const QString log = server.Log();
    // The data connections are protected, and the server sent no 522 reply.
    QVERIFY2(log.contains(QLatin1String("\"PROT P\"")), qPrintable(log));
    QVERIFY2(!log.contains(QLatin1String("\"522 ")), qPrintable(log));
    // PROT P before any transfer command.
    const qsizetype prot = log.indexOf(QLatin1String("\"PROT P\""));
    // indexOf gives -1 when a command is missing, so these checks also fail if RETR or STOR never
    // appears.
    QVERIFY(prot < log.indexOf(QLatin1String("\"RETR ")));
    QVERIFY(prot < log.indexOf(QLatin1String("\"STOR ")));
    // libcurl cannot secure a data connection it accepts, so TLS transfers go passive.
    QVERIFY(!log.contains(QLatin1String("\"PORT ")) && !log.contains(QLatin1String("\"EPRT ")));
}

// A server whose key differs from the one the user trusted is refused during the handshake:
// the login never goes out.
void TestTransferTls::changedCertificateRefused()
{
    QTemporaryDir root;
    QTemporaryDir local;
    writeFile(root.filePath(QStringLiteral("remote.bin")), "data");
    CVsftpdServer server;
    QVERIFY2(server.Start(root.path(), m_other.CertFile(), m_other.KeyFile(), {}),
             qPrintable(server.Error()));
    // The request pins m_cert while the server presents m_other.
    CTransferEngine engine(Request(server.Port(), true, root.path().toUtf8() + "/remote.bin",
                                   local.filePath(QStringLiteral("x")), true));
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));
    QVERIFY(display.Failed());
    const QString log = server.Log();
    // USER never reaching the log shows that the refusal came before the login.
    QVERIFY2(!log.contains(QLatin1String("USER")), qPrintable(log));
    // The local target must either not exist or be empty.
    QVERIFY(!QFile::exists(local.filePath(QStringLiteral("x"))) ||
            readFile(local.filePath(QStringLiteral("x"))).isEmpty());
}

// Without a pin only what the system trusts goes through, and a self-signed server is not.
void TestTransferTls::unpinnedSelfSignedRefused()
{
    QTemporaryDir root;
    QTemporaryDir local;
    writeFile(root.filePath(QStringLiteral("remote.bin")), "data");
    CVsftpdServer server;
    QVERIFY(server.Start(root.path(), m_cert.CertFile(), m_cert.KeyFile(), {}));
    TransferRequest request = Request(server.Port(), true, root.path().toUtf8() + "/remote.bin",
                                      local.filePath(QStringLiteral("x")), true);
    // With the pin cleared, only the system's trust decides.
    request.login.baPinnedKey.clear();
    CTransferEngine engine(request);
    RecordingDisplay display;
    QVERIFY(RunToEnd(engine, display));
    QVERIFY(display.Failed());
    QVERIFY(!server.Log().contains(QLatin1String("USER")));
}

QTEST_MAIN(TestTransferTls)
#include "tst_transfertls.moc"
