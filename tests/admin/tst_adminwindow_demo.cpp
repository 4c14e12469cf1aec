// The administration as a new user tries it in the main window, against the demo server in
// UTF-8 and with the server talking Big5: editing one right of an account leaves the others,
// an account that does not exist is not written, and a changed administrator password is the
// one the next download and the next start use. Runs with a private keyring.
#include "DemoServer.h"
#include "DialogAnswers.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#include "TransferAnswers.h"
#include "admin/AccountAttributes.h"
#include "admin/AdminTable.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/LogModel.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

// Drives a CConsoleDlg logged in as admin against a CDemoServer, in UTF-8 and in cp950, through
// the admin buttons and the command line. Press installs a dialog answer before clicking a button
// and checks that the dialog came up. Describe sends SITE DESCUSER through the command line and
// parses the dialog's last reply into an Account, so a test can compare the server's record before
// and after an edit. Start writes 報告.txt into the server root before starting it, for the download
// in the password test.
class TestAdminWindowDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void editKeepsUntouchedRights_data();
    void editKeepsUntouchedRights();
    void editOfMissingAccountSendsNothing_data();
    void editOfMissingAccountSendsNothing();
    void changedPasswordIsKept_data();
    void changedPasswordIsKept();

private:
    bool Start(const QString& encoding);
    bool Connect(CConsoleDlg& dlg, const QString& password);
    // Types a command line and sends it, as a user would.
    void Type(const QString& line);
    std::optional<Account> Describe(const QString& name);
    QStringList LogSince(int mark) const;
    void Press(int id, const Answer& answer);

    QString m_strPassword;
    std::unique_ptr<CDemoServer> m_pServer;
    std::unique_ptr<CConsoleDlg> m_pDlg;
};

namespace {

QString NewPassword(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

} // namespace

void TestAdminWindowDemo::initTestCase()
{
    CConsoleApp::Configure();
}

void TestAdminWindowDemo::init()
{
    QSettings().clear();
    m_strPassword = NewPassword("Adm-");
}

void TestAdminWindowDemo::cleanup()
{
    m_pDlg.reset();
    m_pServer.reset();
}

bool TestAdminWindowDemo::Start(const QString& encoding)
{
    m_pServer = std::make_unique<CDemoServer>();
    m_pServer->SetEncoding(encoding);
    // The file must exist in the root before the server starts, so it is ready for the later
    // download.
    if (!TestFiles::writeFile(QDir(m_pServer->RootDir()).filePath(QStringLiteral("報告.txt")),
                              "report\n"))
        return false;
    QString error;
    if (!m_pServer->Start(m_strPassword, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    m_pDlg = std::make_unique<CConsoleDlg>();
    m_pDlg->Ftp().SetTimeout(10000);
    m_pDlg->show();
    // Any failure to write the file or to start the server makes Start return false.
    return Connect(*m_pDlg, m_strPassword);
}

bool TestAdminWindowDemo::Connect(CConsoleDlg& dlg, const QString& password)
{
    dlg.Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(m_pServer->Host()).arg(m_pServer->Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(password);
    dlg.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    return dlg.Ftp().IsLoggedIn();
}

void TestAdminWindowDemo::Type(const QString& line)
{
    auto* edit = m_pDlg->Control<QLineEdit>(IDC_COMMAND);
    edit->setText(line);
    m_pDlg->Control<QPushButton>(IDC_SEND)->click();
}

std::optional<Account> TestAdminWindowDemo::Describe(const QString& name)
{
    Type(QStringLiteral("SITE DESCUSER ") + name);
    // Reads the reply to the command just sent. Returns nullopt if that reply is not a table or
    // does not describe the account.
    const std::optional<AdminTable> table = AdminTable::Read(m_pDlg->Ftp().Reply());
    return table ? AccountAttributes::Read(*table, name) : std::nullopt;
}

QStringList TestAdminWindowDemo::LogSince(int mark) const
{
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList lines;
    for (int i = mark; i < m_pDlg->LogModel()->rowCount(); ++i)
        lines << m_pDlg->LogModel()->index(i).data().toString().remove(stamp);
    return lines;
}

void TestAdminWindowDemo::Press(int id, const Answer& answer)
{
    // The answer is set up before the click because the button opens a modal dialog.
    const auto answered = answerModal<QDialog>(answer);
    m_pDlg->Control<QPushButton>(id)->click();
    QVERIFY(answered->answered());
}

void TestAdminWindowDemo::editKeepsUntouchedRights_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-8") << "utf-8";
    QTest::newRow("cp950") << "cp950";
}

void TestAdminWindowDemo::editKeepsUntouchedRights()
{
    QFETCH(QString, encoding);
    QVERIFY(Start(encoding));
    // bob may download, upload and list, and change his own password.
    Press(IDC_ADD_USER,
          fillAccount("bob", NewPassword("Bob-"), QStringLiteral("/文件"),
                      {IDC_ALLOW_DOWNLOAD, IDC_ALLOW_UPLOAD, IDC_ALLOW_CHANGE_PASSWORD}));
    // bob's record as the server holds it before the edit.
    const std::optional<Account> before = Describe(QStringLiteral("bob"));
    QVERIFY(before);
    QVERIFY(before->allowDownload && before->allowUpload && before->allowList &&
            before->changePassword && !before->allowDelete && !before->disabled);

    // Tick only "may delete": the rights left alone must stay as they were.
    Account shown;
    Press(IDC_EDIT_USER, typeNameThen("bob", [&](QDialog& dlg) {
              auto* editor = qobject_cast<CUserAccountDlg*>(&dlg);
              QVERIFY(editor);
              // Only the delete checkbox is toggled; clickOk then saves the account.
              editor->Control<QCheckBox>(IDC_ALLOW_DELETE)->click();
              clickOk(dlg);
              // Read after OK, to check that the editor kept the home folder.
              shown = editor->EditedAccount();
          }));
    QCOMPARE(shown.home, QStringLiteral("/文件"));

    const std::optional<Account> after = Describe(QStringLiteral("bob"));
    QVERIFY(after);
    // The expected record is the old one with only allowDelete changed, so any right the edit
    // reset fails the compare.
    Account expected = *before;
    expected.allowDelete = true;
    QCOMPARE(*after, expected);
}

void TestAdminWindowDemo::editOfMissingAccountSendsNothing_data()
{
    editKeepsUntouchedRights_data();
}

void TestAdminWindowDemo::editOfMissingAccountSendsNothing()
{
    QFETCH(QString, encoding);
    QVERIFY(Start(encoding));
    const int mark = m_pDlg->LogModel()->rowCount();
    QString said;
    Press(IDC_EDIT_USER, typeNameThen("nobody", [&](QDialog& dlg) {
              auto* box = qobject_cast<QMessageBox*>(&dlg);
              // The answer expects a message box rather than the editor, and fails with the class
              // name of the dialog that came up.
              QVERIFY2(box, dlg.metaObject()->className());
              said = box->text();
              box->close();
          }));
    QVERIFY2(said.contains(QLatin1String("nobody")), qPrintable(said));
    const QStringList log = LogSince(mark);
    // Only the lookup was sent, with no write for the missing account.
    QCOMPARE(log.filter(QRegularExpression(QStringLiteral("^SITE "))),
             QStringList{QStringLiteral("SITE DESCUSER nobody")});
}

void TestAdminWindowDemo::changedPasswordIsKept_data()
{
    editKeepsUntouchedRights_data();
}

void TestAdminWindowDemo::changedPasswordIsKept()
{
    QFETCH(QString, encoding);
    QVERIFY(Start(encoding));
    const QString changed = NewPassword("New-");
    Press(IDC_CHANGE_PASSWORD, typeNewPassword(changed));
    // After the change, the password box holds the new password.
    QCOMPARE(m_pDlg->Control<QLineEdit>(IDC_PASSWORD)->text(), changed);

    // The next download logs in with it.
    QTemporaryDir local;
    const QString saved = local.filePath(QStringLiteral("saved.txt"));
    FolderHelpers::select(*m_pDlg, QStringLiteral("報告.txt"));
    {
        TransferAnswers answers(saved);
        m_pDlg->Control<QPushButton>(IDC_DOWNLOAD)->click();
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案下載完成")});
    }
    QCOMPARE(TestFiles::readFile(saved), QByteArray("report\n"));

    // So does the next start, without it being typed again.
    m_pDlg.reset();
    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    m_pDlg = std::make_unique<CConsoleDlg>();
    m_pDlg->show();
    // The keyring answers after the window shows.
    QTRY_COMPARE_WITH_TIMEOUT(m_pDlg->Control<QLineEdit>(IDC_PASSWORD)->text(), changed, 5000);
    m_pDlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(m_pDlg->Ftp().IsLoggedIn());
}

QTEST_MAIN(TestAdminWindowDemo)
#include "tst_adminwindow_demo.moc"
