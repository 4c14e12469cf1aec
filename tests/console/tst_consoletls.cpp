// The console over TLS against pyftpdlib's TLS handler: the security choice is remembered, a
// self-signed certificate is shown once and then trusted, and a changed one is never accepted
// silently. The trust verdicts as a table.
#include "ConsoleFixture.h"
#include "DemoServer.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "TestCertificate.h"
#include "TestFiles.h"
#include "TlsFtpServer.h"
#include "TransferAnswers.h"
#include "console/CertificateDlg.h"
#include "console/ConsoleDlg.h"
#include "console/LogModel.h"
#include "console/SecurityPrompts.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Credentials shared by every server start and by the dialog's user and password fields, so a
// login succeeds only when both sides use this pair; demoServerOverTls types the same user name as
// a literal.
const QString kUser = QStringLiteral("admin");
const QString kPassword = QStringLiteral("Console-tls-pw");

// Reads the file made by CTestCertificate with QSslCertificate's default PEM format; if the file
// cannot be opened the result is a null certificate, so a missing file shows up later as a failed
// comparison rather than a crash.
QSslCertificate Load(const CTestCertificate& made)
{
    QFile file(made.CertFile());
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll()) : QSslCertificate();
}

// Splits the file on newlines and drops empty pieces, so a trailing newline adds no entry; an
// unreadable file yields an empty list, which then fails the transcript comparison.
QStringList Lines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// QTest runs each private slot in turn, and init runs before each one and before each data row, so
// remembered security choices and trusted certificates never carry over from one test to the next.
class TestConsoleTls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void newInstallationRequiresTls();
    void verdicts_data();
    void verdicts();
    void dialogNamesWhatIsWrong();
    void trustedOnceThenSilently();
    void systemTrustedIsSilent();
    void changedCertificateIsRefusedByDefault();
    void demoServerOverTls();
    void requireTellsHowToGoPlain();
    void ifAvailableAsksBeforeSendingInClear_data();
    void ifAvailableAsksBeforeSendingInClear();

private:
    // Connects the window to a fresh server with `cert`; the transcript goes to `transcript`.
    bool Connect(CConsoleDlg& dlg, CTlsFtpServer& server, const CTestCertificate& cert,
                 const QString& transcript);

    // m_dir holds the two certificates in subfolders a and b, plus the transcripts t1 to t3 and
    // the demo server's TLS folder; m_root is the folder the TLS servers serve.
    QTemporaryDir m_dir;
    QTemporaryDir m_root;
    // Two distinct certificates: the tests present m_other where m_cert was trusted, to stand for
    // a changed certificate.
    CTestCertificate m_cert;
    CTestCertificate m_other;
};

// Runs once for the whole class; each certificate is made in its own subfolder.
void TestConsoleTls::initTestCase()
{
    QVERIFY(m_dir.isValid() && m_root.isValid());
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("a")));
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("b")));
    QVERIFY2(m_cert.Make(m_dir.filePath(QStringLiteral("a"))), qPrintable(m_cert.Error()));
    QVERIFY2(m_other.Make(m_dir.filePath(QStringLiteral("b"))), qPrintable(m_other.Error()));
    // Gives the served root a file, so listings over TLS have something in them.
    QFile file(m_root.filePath(QStringLiteral("a.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("a");
}

void TestConsoleTls::init()
{
    QSettings().clear();
}

void TestConsoleTls::newInstallationRequiresTls()
{
    // With the settings just cleared, the stored security level falls back to requiring TLS.
    QCOMPARE(CSecuritySettings::LoadSecurity(), CSecuritySettings::kRequireTls);
    {
        CConsoleDlg dlg;
        auto* combo = dlg.Control<QComboBox>(IDC_SECURITY);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(combo->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("Require explicit FTP over TLS"));
        // Index 1 is chosen and a connect is attempted; the dialog goes out of scope before a
        // fresh one is built, so the second dialog can only see the choice through what was saved.
        combo->setCurrentIndex(1);
        dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("127.0.0.1:1"));
        dlg.OnConnect(); // remembered on connect, whatever the outcome
    }
    CConsoleDlg again;
    QCOMPARE(again.Control<QComboBox>(IDC_SECURITY)->currentIndex(), 1);
}

void TestConsoleTls::verdicts_data()
{
    // trustedBefore false means nothing is stored for the host; otherwise sameAsTrusted picks
    // whether the stored DER is the peer's own certificate.
    QTest::addColumn<bool>("trustedBefore");
    QTest::addColumn<bool>("sameAsTrusted");
    QTest::addColumn<int>("verdict");
    QTest::newRow("self-signed, first time")
        << false << false << int(CSecurityPrompts::Verdict::AskNew);
    QTest::newRow("trusted before") << true << true << int(CSecurityPrompts::Verdict::Accept);
    QTest::newRow("changed") << true << false << int(CSecurityPrompts::Verdict::AskChanged);
}

void TestConsoleTls::verdicts()
{
    QFETCH(bool, trustedBefore);
    QFETCH(bool, sameAsTrusted);
    QFETCH(int, verdict);
    // The peer always presents m_cert as localhost:21, and only the stored bytes vary.
    const CPeerCertificate peer(QStringLiteral("localhost"), 21, {Load(m_cert)});
    // Row "changed": stored = DER of m_other and the peer shows m_cert, giving AskChanged. Row
    // "self-signed, first time": an empty array, giving AskNew.
    const QByteArray trusted =
        !trustedBefore ? QByteArray() : (sameAsTrusted ? Load(m_cert) : Load(m_other)).toDer();
    // The verdict column is an int, so the enum is cast on both sides before comparing.
    QCOMPARE(int(CSecurityPrompts::Judge(peer, trusted)), verdict);
}

// Another host's certificate is named as such, and a changed one shows both fingerprints with
// "don't connect" as the default.
void TestConsoleTls::dialogNamesWhatIsWrong()
{
    // The certificate is fine apart from the name, because the peer claims a host other than
    // localhost; an empty previous certificate makes this the first-time dialog.
    const CPeerCertificate elsewhere(QStringLiteral("ftp.example.org"), 21, {Load(m_cert)});
    QVERIFY(elsewhere.IsHostMismatch());
    QVERIFY(!elsewhere.IsExpired());
    CCertificateDlg dlg(elsewhere, {});
    // The reason texts are matched literally, so any change to the dialog's wording breaks these
    // checks.
    const QString reason = dlg.findChild<QLabel*>(QStringLiteral("reasonLabel"))->text();
    QVERIFY2(reason.contains(QStringLiteral("主機名稱不符")), qPrintable(reason));
    QVERIFY(reason.contains(QStringLiteral("自行簽署")));
    // With cancel as the default, pressing Enter does not accept the certificate.
    QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("cancelButton"))->isDefault());
    // The label may wrap the fingerprint over several lines, so newlines are removed before
    // comparing it with the raw fingerprint.
    QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("fingerprintLabel"))->text().remove('\n'),
             QString::fromLatin1(elsewhere.Sha256Fingerprint()));

    // An expired certificate for the right host: the reason must name the expiry and must not
    // claim a host mismatch.
    QTemporaryDir expiredDir;
    CTestCertificate expiredMade;
    QVERIFY2(expiredMade.MakeExpired(expiredDir.path()), qPrintable(expiredMade.Error()));
    const CPeerCertificate expired(QStringLiteral("localhost"), 21, {Load(expiredMade)});
    QVERIFY(expired.IsExpired() && !expired.IsHostMismatch());
    CCertificateDlg expiredDlg(expired, {});
    const QString expiredReason =
        expiredDlg.findChild<QLabel*>(QStringLiteral("reasonLabel"))->text();
    QVERIFY2(expiredReason.contains(QStringLiteral("已過期")), qPrintable(expiredReason));
    QVERIFY(!expiredReason.contains(QStringLiteral("主機名稱不符")));

    // The peer shows m_other while m_cert's DER is passed as the previously trusted one; this
    // makes a change warning whose previous-fingerprint label is computed from m_cert.
    const CPeerCertificate changed(QStringLiteral("localhost"), 21, {Load(m_other)});
    CCertificateDlg warning(changed, Load(m_cert).toDer());
    QVERIFY(warning.IsChangeWarning());
    QVERIFY(warning.findChild<QPushButton*>(QStringLiteral("dontConnectButton"))->isDefault());
    QCOMPARE(
        warning.findChild<QLabel*>(QStringLiteral("previousFingerprintLabel"))->text().remove('\n'),
        QString::fromLatin1(CPeerCertificate::Sha256Fingerprint(Load(m_cert))));
    // localhost matches the certificate, so the change warning must not add a host mismatch.
    QVERIFY(!warning.findChild<QLabel*>(QStringLiteral("reasonLabel"))
                 ->text()
                 .contains(QStringLiteral("主機名稱不符")));
}

// Returns false if the server fails to start; otherwise the result is read right after OnConnect
// returns, so the test depends on the whole attempt, prompts included, finishing inside that call.
bool TestConsoleTls::Connect(CConsoleDlg& dlg, CTlsFtpServer& server, const CTestCertificate& cert,
                             const QString& transcript)
{
    CTlsFtpServer::Options options;
    options.strTranscript = transcript;
    if (!server.Start(m_root.path(), kUser, kPassword, cert.CertFile(), cert.KeyFile(), options))
        return false;
    dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("localhost:%1").arg(server.Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(kUser);
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(kPassword);
    dlg.OnConnect();
    return dlg.Ftp().IsLoggedIn();
}

void TestConsoleTls::trustedOnceThenSilently()
{
    CConsoleDlg dlg;
    dlg.show();
    CTlsFtpServer first;
    // The modal answer is set up before connecting so it can click "trust always" when the
    // certificate dialog appears during OnConnect.
    auto answer = answerModal<CCertificateDlg>([](CCertificateDlg& box) {
        box.findChild<QPushButton*>(QStringLiteral("trustAlwaysButton"))->click();
    });
    QVERIFY(Connect(dlg, first, m_cert, m_dir.filePath(QStringLiteral("t1"))));
    QVERIFY(answer->answered());
    // Both the control channel (encrypted) and the data protection level (protected) must be
    // secured.
    QVERIFY(dlg.Ftp().IsEncrypted() && dlg.Ftp().IsProtected());
    bool logged = false;
    // Scans every log row; once the TLS 1.3 line is found, logged stays true.
    for (int i = 0; i < dlg.LogModel()->rowCount(); ++i)
        logged = logged || dlg.LogModel()->index(i).data().toString().contains(
                               QLatin1String("TLS connection established: TLSv1.3"));
    QVERIFY(logged);
    dlg.OnDisconnect();
    first.Stop();

    // The same certificate on the same host and port (a new server there) goes through silently.
    CTlsFtpServer second;
    // The second server gets default options and no transcript, and its port need not match the
    // first one's. Trust is therefore stored for second.Port(), because trust is keyed by host and
    // port.
    CTlsFtpServer::Options options;
    QVERIFY(second.Start(m_root.path(), kUser, kPassword, m_cert.CertFile(), m_cert.KeyFile(),
                         options));
    CSecuritySettings::TrustCertificate(QStringLiteral("localhost"), second.Port(),
                                        Load(m_cert).toDer());
    // Rejects any certificate dialog that appears within 3000; the later !answered() proves that
    // no prompt was shown.
    auto none = answerModal<CCertificateDlg>([](CCertificateDlg& box) { box.reject(); }, 3000);
    dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("localhost:%1").arg(second.Port()));
    dlg.OnConnect();
    QVERIFY(dlg.Ftp().IsLoggedIn());
    QVERIFY(!none->answered());
    dlg.OnDisconnect();
}

// A certificate the system's trust store vouches for (here: added to it) is accepted without a
// word, and nothing is remembered for it.
void TestConsoleTls::systemTrustedIsSilent()
{
    // The default SSL configuration is process-wide; the scope guard restores it on every exit,
    // including a failed QVERIFY that returns early.
    const QSslConfiguration original = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = original;
    trusting.addCaCertificate(Load(m_cert));
    QSslConfiguration::setDefaultConfiguration(trusting);
    const auto restore =
        qScopeGuard([&original] { QSslConfiguration::setDefaultConfiguration(original); });
    const CPeerCertificate peer(QStringLiteral("localhost"), 21, {Load(m_cert)});
    // On failure, prints the first validation error.
    QVERIFY2(peer.IsSystemTrusted(), qPrintable(peer.Errors().value(0).errorString()));
    // Even with nothing stored, a certificate the system trusts is accepted.
    QCOMPARE(int(CSecurityPrompts::Judge(peer, {})), int(CSecurityPrompts::Verdict::Accept));

    CConsoleDlg dlg;
    dlg.show();
    CTlsFtpServer server;
    auto none = answerModal<CCertificateDlg>([](CCertificateDlg& box) { box.reject(); }, 3000);
    QVERIFY(Connect(dlg, server, m_cert, m_dir.filePath(QStringLiteral("t2"))));
    QVERIFY(!none->answered());
    QVERIFY(dlg.Ftp().IsEncrypted());
    // Nothing is remembered for a certificate the system already vouches for.
    QVERIFY(CSecuritySettings::TrustedCertificate(QStringLiteral("localhost"), server.Port())
                .isEmpty());
    dlg.OnDisconnect();
}

// The warning's default answer (Enter) leaves the session unconnected, and the server never
// sees the account.
void TestConsoleTls::changedCertificateIsRefusedByDefault()
{
    // The server presents m_other while m_cert is stored as trusted for its port, so this
    // connection meets a changed certificate.
    CConsoleDlg dlg;
    dlg.show();
    CTlsFtpServer server;
    const QString transcript = m_dir.filePath(QStringLiteral("t3"));
    CTlsFtpServer::Options options;
    options.strTranscript = transcript;
    QVERIFY(server.Start(m_root.path(), kUser, kPassword, m_other.CertFile(), m_other.KeyFile(),
                         options));
    CSecuritySettings::TrustCertificate(QStringLiteral("localhost"), server.Port(),
                                        Load(m_cert).toDer());
    bool warned = false;
    // Records whether the prompt was the change warning, then presses Return to take its default,
    // which is "don't connect".
    auto answer = answerModal<CCertificateDlg>([&warned](CCertificateDlg& box) {
        warned = box.IsChangeWarning();
        QTest::keyClick(&box, Qt::Key_Return);
    });
    dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("localhost:%1").arg(server.Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(kUser);
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(kPassword);
    dlg.OnConnect();
    QVERIFY(answer->answered());
    QVERIFY(warned);
    QVERIFY(!dlg.Ftp().IsLoggedIn());
    server.Stop();
    // A single transcript line shows the server got the AUTH TLS exchange and no USER or PASS.
    QCOMPARE(Lines(transcript), QStringList{QStringLiteral("PLAIN AUTH TLS")});
    // Still the old one is trusted.
    QCOMPARE(CSecuritySettings::TrustedCertificate(QStringLiteral("localhost"), server.Port()),
             Load(m_cert).toDer());
}

// As a newcomer meets it: the demo server with TLS, its certificate trusted once, the folder
// listed, an administration command answered, and a download and an upload whose transfers
// are pinned to the certificate the user accepted.
void TestConsoleTls::demoServerOverTls()
{
    // The demo server keeps its TLS files under m_dir and serves a 70000-byte file of 'r' for the
    // download check.
    CDemoServer server;
    server.SetTlsDir(m_dir.filePath(QStringLiteral("demo-tls")));
    QVERIFY(TestFiles::writeFile(QDir(server.RootDir()).filePath(QStringLiteral("remote.bin")),
                                 QByteArray(70000, 'r')));
    QString error;
    QVERIFY2(server.Start(kPassword, &error), qPrintable(error));

    CConsoleDlg dlg;
    dlg.Ftp().SetTimeout(5000);
    dlg.show();
    // Settings were cleared, so the combo starts at index 0, the TLS-required entry.
    QCOMPARE(dlg.Control<QComboBox>(IDC_SECURITY)->currentIndex(), 0);
    dlg.Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(kPassword);
    QString fingerprint;
    // Captures the fingerprint the user is shown, then trusts the certificate for this connection
    // only.
    auto trust = answerModal<CCertificateDlg>([&fingerprint](CCertificateDlg& box) {
        fingerprint = box.findChild<QLabel*>(QStringLiteral("fingerprintLabel"))->text();
        box.findChild<QPushButton*>(QStringLiteral("trustOnceButton"))->click();
    });
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(trust->answered());
    QVERIFY(dlg.Ftp().IsLoggedIn() && dlg.Ftp().IsProtected());
    // The fingerprint the server printed is the one the user was shown.
    QVERIFY2(server.StandardError().contains(fingerprint.remove('\n')), qPrintable(fingerprint));
    QVERIFY(FolderHelpers::names(dlg).contains(QStringLiteral("remote.bin")));
    // An administration command must get a 200 reply over the protected session.
    QCOMPARE(dlg.Ftp().SendRaw("SITE LISTUSER"), 200);

    QTemporaryDir local;
    const QString saved = local.filePath(QStringLiteral("saved.bin"));
    // Downloads remote.bin to saved.bin; the helper is built with that local path, and its
    // collected texts must be exactly the one completion message.
    FolderHelpers::select(dlg, QStringLiteral("remote.bin"));
    {
        TransferAnswers answers(saved);
        dlg.Control<QPushButton>(IDC_DOWNLOAD)->click();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案下載完成")});
    }
    // The bytes must survive the protected transfer unchanged.
    QCOMPARE(TestFiles::readFile(saved), QByteArray(70000, 'r'));
    {
        // Uploads saved.bin back, and the folder listing must then show it.
        TransferAnswers answers(saved);
        dlg.Control<QPushButton>(IDC_UPLOAD)->click();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案上傳完成！")});
    }
    QVERIFY(FolderHelpers::names(dlg).contains(QStringLiteral("saved.bin")));
}

// Under "require" a server without TLS gets AUTH TLS and nothing else, and the log says in
// one line how to connect without encryption.
void TestConsoleTls::requireTellsHowToGoPlain()
{
    ConsoleFixture f;
    // The enum value is used directly as a combo index, so the order of the combo entries must
    // match the CSecuritySettings values.
    f.dlg->Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(CSecuritySettings::kRequireTls);
    // Scripted server: a greeting, then AUTH TLS is expected and refused with 500.
    f.server.reply("220 Ready").expect("AUTH TLS").reply("500 Unknown command");
    QVERIFY(!f.Connect());
    // Waits until the transcript holds exactly AUTH TLS, so no login command was sent after the
    // refusal.
    QTRY_COMPARE(f.server.transcript(), QList<QByteArray>{"AUTH TLS"});
    // The last log line must quote the plain-FTP option's label exactly, quotes included.
    QVERIFY2(f.LastLine().contains(QLatin1String("\"Only use plain FTP (insecure)\"")),
             qPrintable(f.LastLine()));
    // After the failed attempt, the connect button is usable again.
    QVERIFY(f.dlg->Control(IDC_CONNECT)->isEnabled());
}

void TestConsoleTls::ifAvailableAsksBeforeSendingInClear_data()
{
    // askedBefore stores permission ahead of time, so no question appears; the "not asked again"
    // row also needs answerYes so that the login script is added.
    QTest::addColumn<bool>("askedBefore");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("dontAskAgain");
    QTest::newRow("declined") << false << false << false;
    QTest::newRow("allowed once") << false << true << false;
    QTest::newRow("allowed, not to be asked again") << false << true << true;
    QTest::newRow("not asked again") << true << true << false;
}

// Under "if available" a server that refuses AUTH TLS gets the password in clear only after
// the user agreed, once or for good.
void TestConsoleTls::ifAvailableAsksBeforeSendingInClear()
{
    QFETCH(bool, askedBefore);
    QFETCH(bool, answerYes);
    QFETCH(bool, dontAskAgain);
    ConsoleFixture f;
    f.dlg->Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(CSecuritySettings::kTlsIfAvailable);
    f.server.reply("220 Ready").expect("AUTH TLS").reply("502 Not here");
    // The login script is added only when the user agrees, so the fixture's connect must send
    // exactly "USER admin" and "PASS secret".
    if (answerYes) {
        f.server.expect("USER admin")
            .reply("331 Password required")
            .expect("PASS secret")
            .reply("230 Logged in")
            .expect("SYST")
            .reply("215 UNIX Type: L8")
            .expect("FEAT")
            .reply("211 No features")
            .expect("PWD")
            .reply("257 \"/home/admin\" is the current directory");
        // Scripts the listing that follows the PWD reply for /home/admin.
        f.ScriptShow("/home/admin", ConsoleFixture::kListing);
    }
    QVERIFY(f.server.start());
    // Permission is keyed on host and port, so it can only be stored after start, once the port is
    // known.
    if (askedBefore)
        CSecuritySettings::AllowPlainLogin(QStringLiteral("127.0.0.1"), f.server.port());
    // Ticks or clears "don't ask again" and then answers yes or no.
    auto box = answerModal<QMessageBox>([&](QMessageBox& question) {
        question.checkBox()->setChecked(dontAskAgain);
        question.button(answerYes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    QCOMPARE(f.Connect(), answerYes);
    // The question is shown only when no permission was stored.
    QCOMPARE(box->answered(), !askedBefore);
    QVERIFY(f.server.waitForScriptEnd());
    // On a decline, the server must never see USER or PASS.
    if (!answerYes)
        QTRY_COMPARE(f.server.transcript(), QList<QByteArray>{"AUTH TLS"});
    // Row "declined" expects false (false||false). Row "allowed once" also expects false. The rows
    // with dontAskAgain or askedBefore expect true.
    QCOMPARE(CSecuritySettings::PlainLoginAllowed(QStringLiteral("127.0.0.1"), f.server.port()),
             askedBefore || dontAskAgain);
}

// Creates the application and runs every private slot; the moc include is needed because Q_OBJECT
// is declared in this .cpp.
QTEST_MAIN(TestConsoleTls)
#include "tst_consoletls.moc"
