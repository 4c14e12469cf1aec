// The administration dialogs on real widgets: the IPv4 entry, the password confirmation, the
// account editor's modes, anonymous switch and binding table, and the text dialogs. With
// COPPICE_SNAPSHOT_DIR set, each dialog is also saved there as a PNG.
#include "ModalAnswer.h"
#include "admin/AccountNameDlg.h"
#include "admin/AdminPasswordDlg.h"
#include "admin/IpAddressDlg.h"
#include "admin/IpAddressEdit.h"
#include "admin/NewFolderDlg.h"
#include "admin/UserAccountDlg.h"
#include "res/ControlIds.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

class TestAdminDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templates_data();
    void templates();
    void ipIncompleteRefused_data();
    void ipIncompleteRefused();
    void ipTyping_data();
    void ipTyping();
    void ipPaste_data();
    void ipPaste();
    void passwordMismatch_data();
    void passwordMismatch();
    void passwordAccepted_data();
    void passwordAccepted();
    void accountModes_data();
    void accountModes();
    void accountRoundTrip_data();
    void accountRoundTrip();
    void anonymousSwitch();
    void passwordToggle();
    void textReturnedAsTyped_data();
    void textReturnedAsTyped();
    void accountNameWithSpaceRefused_data();
    void accountNameWithSpaceRefused();
    void snapshots();
};

namespace {

using DialogFactory = std::function<CInputDialog*()>;
using Mode = CUserAccountDlg::Mode;

// Shows the dialog and makes it the active window, so focus moves as it would for a user.
void ShowActive(QWidget& dlg)
{
    // Shows the dialog before activating it, since a hidden window cannot become active; the wait
    // below ends when the window system reports the dialog active or the wait times out.
    dlg.show();
    dlg.activateWindow();
    // A failed QVERIFY here records the failure and returns from this helper only, so the calling
    // test goes on with whatever window state it got.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

// Types each character at the widget that has the focus now; '\b' is Backspace.
void TypeAtFocus(const QString& keys)
{
    for (QChar ch : keys) {
        // The focus widget is looked up again for every key because a key can move the focus. In
        // the IP edit a dot or a third digit moves it on, so for "10.0" the keys '1', '0' and '.'
        // reach field 0 and the final '0' reaches field 1.
        QWidget* target = QApplication::focusWidget();
        QVERIFY(target);
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(target, Qt::Key_Backspace);
        else
            QTest::keyClick(target, ch.toLatin1());
    }
}

// Returns the index of the IP edit field whose line edit holds the focus, from 0 to kFields - 1,
// or -1 when no field does.
int FocusedField(const CIpAddressEdit& edit)
{
    for (int i = 0; i < CIpAddressEdit::kFields; ++i) {
        if (edit.FieldEdit(i)->hasFocus())
            return i;
    }
    return -1;
}

QString SnapshotDir()
{
    // Empty when the variable is unset, which makes Snapshot do nothing and makes the snapshots
    // test skip itself.
    return qEnvironmentVariable("COPPICE_SNAPSHOT_DIR");
}

void Snapshot(QWidget& widget, const QString& name)
{
    const QString dir = SnapshotDir();
    if (dir.isEmpty())
        return;
    // mkpath creates the directory and any missing parents; it is harmless when they already
    // exist.
    QDir().mkpath(dir);
    // Pending events are handled before grabbing, so the image shows the text and state set just
    // before the call.
    QApplication::processEvents();
    // The file is named after the caller's name plus ".png"; a failed save fails the running test.
    QVERIFY(widget.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

} // namespace

// Both types go into QTest data columns, and QFETCH can only carry types known to the meta-type
// system.
Q_DECLARE_METATYPE(DialogFactory)
Q_DECLARE_METATYPE(Account)

void TestAdminDialogs::templates_data()
{
    QTest::addColumn<DialogFactory>("make");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("sizeDu");
    QTest::addColumn<int>("inputId");

    // Each factory builds a new dialog, so every row starts from an untouched one. The sizes are
    // in dialog units, which templates converts to pixels with CDialogUnits before comparing.
    QTest::newRow("account name") << DialogFactory([] { return new CAccountNameDlg; }) << "帳號"
                                  << QSize(150, 67) << IDC_ACCOUNT_NAME;
    QTest::newRow("ip address") << DialogFactory([] { return new CIpAddressDlg; }) << "IP 位址"
                                << QSize(128, 67) << IDC_IP_ADDRESS;
    QTest::newRow("admin password") << DialogFactory([] { return new CAdminPasswordDlg; })
                                    << "管理者密碼" << QSize(162, 88) << IDC_ADMIN_PASSWORD;
    QTest::newRow("new folder") << DialogFactory([] { return new CNewFolderDlg; }) << "新增資料夾"
                                << QSize(173, 56) << IDC_NEW_FOLDER_NAME;
    QTest::newRow("user account") << DialogFactory([] { return new CUserAccountDlg(Mode::Edit); })
                                  << "使用者帳號" << QSize(209, 198) << IDC_ACCOUNT;
}

void TestAdminDialogs::templates()
{
    QFETCH(DialogFactory, make);
    QFETCH(QSize, sizeDu);
    QFETCH(int, inputId);
    // The unique_ptr deletes the dialog at the end of the row, also when a QVERIFY or QCOMPARE
    // returns early.
    std::unique_ptr<CInputDialog> dlg(make());
    ShowActive(*dlg);
    // QTEST compares with the current row's "title" column directly, so that column needs no
    // QFETCH.
    QTEST(dlg->windowTitle(), "title");
    QCOMPARE(dlg->size(), CDialogUnits().ToPixels(sizeDu));
    auto* ok = dlg->Control<QPushButton>(IDOK);
    auto* cancel = dlg->Control<QPushButton>(IDCANCEL);
    QVERIFY(ok && cancel);
    QCOMPARE(ok->text(), QStringLiteral("確定"));
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    // OK is the default button, so Enter in the input presses OK.
    QVERIFY(ok->isDefault());
    // The input takes the focus, so typing goes straight into it.
    QVERIFY(dlg->Control(inputId)->isAncestorOf(QApplication::focusWidget()) ||
            dlg->Control(inputId) == QApplication::focusWidget());
}

void TestAdminDialogs::ipIncompleteRefused_data()
{
    QTest::addColumn<QString>("keys");
    // "untouched" types nothing. "two fields" fills fields 0 and 1. "192.168.1." fills three
    // fields and leaves the focus on the empty last one.
    QTest::newRow("untouched") << QString();
    QTest::newRow("two fields") << "10.0";
    QTest::newRow("last field empty") << "192.168.1.";
}

// OK with an empty field says so and keeps the dialog open, instead of filling in zeros.
void TestAdminDialogs::ipIncompleteRefused()
{
    QFETCH(QString, keys);
    CIpAddressDlg dlg;
    ShowActive(dlg);
    TypeAtFocus(keys);
    QString text;
    // The handler is registered before the OK click that raises the box. It keeps the box text and
    // presses the box's OK, and answered() afterwards shows that a box did appear.
    auto answered = answerModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QVERIFY(answered->answered());
    QVERIFY2(text.contains(QStringLiteral("四個欄位")), qPrintable(text));
    QVERIFY(dlg.isVisible());
    // A refused OK leaves the dialog's result address empty, even when some fields were typed.
    QCOMPARE(dlg.Address(), QString());
}

void TestAdminDialogs::ipTyping_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("focused");

    // Keys go through TypeAtFocus, so they land wherever the edit has moved the focus. "focused"
    // is the field holding the focus after the last key.
    QTest::newRow("dots after short fields") << "10.0.0.7"
                                             << "10.0.0.7" << 3;
    QTest::newRow("third digit moves on, dot then ignored") << "192.168.1.20"
                                                            << "192.168.1.20" << 3;
    // A third digit moves to the next field on its own, so the twelve digits fill all fields, and
    // "001" is read as 1.
    QTest::newRow("third digits only") << "192168001020"
                                       << "192.168.1.20" << 3;
    // The first dot moves from field 0 to field 1. The second dot meets empty field 1 and does
    // nothing, so '2' goes into field 1 and the focus stays there.
    QTest::newRow("dot in an empty field stays") << "1..2"
                                                 << "1.2.0.0" << 1;
    // A third digit both clamps the value and moves the focus, so "300" leaves 255 in field 0 and
    // the focus on field 1.
    QTest::newRow("over 255 becomes 255") << "300"
                                          << "255.0.0.0" << 1;
    QTest::newRow("letters are dropped") << "1a2b"
                                         << "12.0.0.0" << 0;
    // In the last field the dot is dropped and '5' is appended to "4", which gives 45.
    QTest::newRow("dot in the last field is ignored") << "1.2.3.4.5"
                                                      << "1.2.3.45" << 3;
    QTest::newRow("backspace at a field start moves back") << "1.2\b\b\b5"
                                                           << "5.0.0.0" << 0;
    // A Backspace at the start of a field moves back without deleting. After "192.16", two
    // Backspaces empty field 1, the third moves to field 0, and the fourth turns 192 into 19.
    QTest::newRow("backspace over a full field") << "192.16\b\b\b\b"
                                                 << "19.0.0.0" << 0;
}

void TestAdminDialogs::ipTyping()
{
    QFETCH(QString, keys);
    CIpAddressDlg dlg;
    ShowActive(dlg);
    CIpAddressEdit* edit = dlg.AddressEdit();
    // The first field holds the focus as soon as the dialog is active, so each row starts typing
    // there.
    QCOMPARE(FocusedField(*edit), 0);
    TypeAtFocus(keys);
    QTEST(edit->Address(), "address");
    QTEST(FocusedField(*edit), "focused");
    // The dialog result is checked only when all fields are filled; ipIncompleteRefused covers the
    // refusal of incomplete ones.
    if (edit->IsComplete()) {
        dlg.accept();
        QTEST(dlg.Address(), "address");
    }
}

void TestAdminDialogs::ipPaste_data()
{
    QTest::addColumn<QString>("typedFirst");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("address");

    // Each paste parses the clipboard text from the chosen field onward, and fields before it keep
    // what was typed.
    QTest::newRow("whole address") << "" << 0 << "192.168.1.20"
                                   << "192.168.1.20";
    QTest::newRow("surrounding blanks") << "" << 0 << " 172.16.0.1\n"
                                        << "172.16.0.1";
    QTest::newRow("over 255 clamps") << "" << 0 << "999.1.2.3"
                                     << "255.1.2.3";
    // "10.20" is typed into fields 0 and 1. Then field 2 gets the focus, and pasting "30.40" fills
    // fields 2 and 3.
    QTest::newRow("into a later field") << "10.20" << 2 << "30.40"
                                        << "10.20.30.40";
    // Pasting into field 1 fills fields 1 to 3 with 1, 2 and 3. The fourth part has no field left
    // and is dropped, and field 0 stays 0.
    QTest::newRow("extra parts are dropped") << "" << 1 << "1.2.3.4"
                                             << "0.1.2.3";
    QTest::newRow("plain number") << "" << 0 << "77"
                                  << "77.0.0.0";
}

void TestAdminDialogs::ipPaste()
{
    QFETCH(QString, typedFirst);
    QFETCH(int, field);
    QFETCH(QString, clipboard);
    CIpAddressDlg dlg;
    ShowActive(dlg);
    CIpAddressEdit* edit = dlg.AddressEdit();
    TypeAtFocus(typedFirst);
    QLineEdit* target = edit->FieldEdit(field);
    // The chosen field gets the focus directly, wherever the typing left it.
    target->setFocus();
    // This writes the system clipboard, so the row depends on the test process being allowed to
    // set it.
    QGuiApplication::clipboard()->setText(clipboard);
    // keySequence sends the platform's Paste shortcut to the field, the same keys a user would
    // press.
    QTest::keySequence(target, QKeySequence::Paste);
    QTEST(edit->Address(), "address");
}

void TestAdminDialogs::passwordMismatch_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("confirm");

    // The comparison is case-sensitive, so a difference only in letter case is a mismatch.
    QTest::newRow("letter case") << "Secret1"
                                 << "secret1";
    QTest::newRow("one empty") << "abc"
                               << "";
    // A password that is a prefix of the confirmation still counts as a mismatch.
    QTest::newRow("longer") << "abc"
                            << "abcd";
}

void TestAdminDialogs::passwordMismatch()
{
    QFETCH(QString, password);
    QFETCH(QString, confirm);
    CAdminPasswordDlg dlg;
    ShowActive(dlg);
    QTest::keyClicks(dlg.Control(IDC_ADMIN_PASSWORD), password);
    QTest::keyClicks(dlg.Control(IDC_ADMIN_CONFIRM), confirm);

    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool bDialogVisible = false;
    auto answered = answerModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        title = box.windowTitle();
        icon = box.icon();
        // The visibility is recorded while the box is up, which shows the warning appears over the
        // still-open dialog and not after it closes.
        bDialogVisible = dlg.isVisible();
        box.button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QVERIFY(answered->answered());
    QCOMPARE(text, QStringLiteral("密碼不相符，請注意大小寫！"));
    QCOMPARE(title, QStringLiteral("密碼不相符"));
    QCOMPARE(icon, QMessageBox::Warning);
    QVERIFY(bDialogVisible);
    QVERIFY(dlg.isVisible());
    // result() is still 0, the value it has before any accept, because the refused OK neither
    // accepted nor rejected the dialog.
    QCOMPARE(dlg.result(), 0);
    // Both entries keep what was typed, so the user can correct one of them instead of retyping
    // both.
    QCOMPARE(dlg.Control<QLineEdit>(IDC_ADMIN_PASSWORD)->text(), password);
    QCOMPARE(dlg.Control<QLineEdit>(IDC_ADMIN_CONFIRM)->text(), confirm);
    // The entries are masked.
    QCOMPARE(dlg.Control<QLineEdit>(IDC_ADMIN_PASSWORD)->echoMode(), QLineEdit::Password);
    QCOMPARE(dlg.Control<QLineEdit>(IDC_ADMIN_CONFIRM)->echoMode(), QLineEdit::Password);
}

void TestAdminDialogs::passwordAccepted_data()
{
    QTest::addColumn<QString>("password");

    // Two empty entries match, so an empty password is accepted without a warning.
    QTest::newRow("both empty") << "";
    QTest::newRow("equal") << "N3w Pass";
}

void TestAdminDialogs::passwordAccepted()
{
    QFETCH(QString, password);
    CAdminPasswordDlg dlg;
    ShowActive(dlg);
    QTest::keyClicks(dlg.Control(IDC_ADMIN_PASSWORD), password);
    QTest::keyClicks(dlg.Control(IDC_ADMIN_CONFIRM), password);
    // Any box that appears is closed by the handler. The test then asserts that none appeared
    // within the wait given as 500.
    auto unexpected = answerModal<QMessageBox>([](QMessageBox& box) { box.close(); }, 500);
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QVERIFY(!unexpected->answered());
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
    QCOMPARE(dlg.NewPassword(), password);
}

void TestAdminDialogs::accountModes_data()
{
    QTest::addColumn<bool>("addMode");
    QTest::newRow("add") << true;
    QTest::newRow("edit") << false;
}

void TestAdminDialogs::accountModes()
{
    QFETCH(bool, addMode);
    CUserAccountDlg dlg(addMode ? Mode::Add : Mode::Edit);
    ShowActive(dlg);
    // Add mode shows only the anonymous switch, and Edit mode shows the disabled box and the two
    // notes.
    QCOMPARE(dlg.Control(IDC_ACCOUNT_ANONYMOUS)->isVisible(), addMode);
    QCOMPARE(dlg.Control(IDC_ACCOUNT_DISABLED)->isVisible(), !addMode);
    QCOMPARE(dlg.Control(IDC_PASSWORD_NOTE)->isVisible(), !addMode);
    QCOMPARE(dlg.Control(IDC_HOME_NOTE)->isVisible(), !addMode);
    // The note texts are checked in both modes, including the mode where the notes are hidden.
    QCOMPARE(dlg.Control<QLabel>(IDC_PASSWORD_NOTE)->text(),
             QStringLiteral("※密碼保持空白代表不修改"));
    QCOMPARE(dlg.Control<QLabel>(IDC_HOME_NOTE)->text(),
             QStringLiteral("※根目錄保持空白代表不修改"));

    // Defaults: every text empty, only folder listing checked.
    for (int id : {IDC_ACCOUNT, IDC_ACCOUNT_PASSWORD, IDC_ACCOUNT_HOME})
        QVERIFY(dlg.Control<QLineEdit>(id)->text().isEmpty());
    for (int id : {IDC_ACCOUNT_DISABLED, IDC_ACCOUNT_ANONYMOUS, IDC_ALLOW_CHANGE_PASSWORD,
                   IDC_ALLOW_UPLOAD, IDC_ALLOW_DOWNLOAD, IDC_ALLOW_DELETE, IDC_ALLOW_RENAME,
                   IDC_ALLOW_CREATE_DIR, IDC_ALLOW_LIST})
        QCOMPARE(dlg.Control<QCheckBox>(id)->isChecked(), id == IDC_ALLOW_LIST);

    // OK with everything empty closes normally and returns the defaults.
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // EditedAccount is read after OK and must equal a default-built Account. Together with the
    // check above, that means Account's default has allowList set and the other flags clear.
    const Account values = dlg.EditedAccount();
    QVERIFY(values.name.isEmpty() && values.password.isEmpty() && values.home.isEmpty());
    QVERIFY(values.allowList && !values.disabled && !values.allowUpload);
    QVERIFY(values == Account());
}

// Each field of the account against the control that shows it: the account given to the
// editor is what its controls show, and what OK gives back. A row changes one field from its
// default, so a field bound to its neighbour's control shows up.
void TestAdminDialogs::accountRoundTrip_data()
{
    QTest::addColumn<Account>("account");
    QTest::addColumn<int>("id");         // the control that shows the changed field
    QTest::addColumn<QVariant>("shown"); // its text or checked state

    // This builds a default Account and sets one member through a pointer to member, so each row
    // differs from the defaults in exactly one field.
    auto with = [](auto member, auto value) {
        Account account;
        account.*member = value;
        return account;
    };
    // The same text is used for the name, password and home rows.
    const QString text = QStringLiteral("王小明%1"); // no blank: a name with one is refused
    QTest::newRow("name") << with(&Account::name, text) << IDC_ACCOUNT << QVariant(text);
    QTest::newRow("password") << with(&Account::password, text) << IDC_ACCOUNT_PASSWORD
                              << QVariant(text);
    QTest::newRow("home") << with(&Account::home, text) << IDC_ACCOUNT_HOME << QVariant(text);
    const struct
    {
        const char* name;
        bool Account::*field;
        int id;
    } flags[] = {
        {"disabled", &Account::disabled, IDC_ACCOUNT_DISABLED},
        {"change password", &Account::changePassword, IDC_ALLOW_CHANGE_PASSWORD},
        {"upload", &Account::allowUpload, IDC_ALLOW_UPLOAD},
        {"download", &Account::allowDownload, IDC_ALLOW_DOWNLOAD},
        {"delete", &Account::allowDelete, IDC_ALLOW_DELETE},
        {"rename", &Account::allowRename, IDC_ALLOW_RENAME},
        {"create dir", &Account::allowCreateDir, IDC_ALLOW_CREATE_DIR},
        {"list", &Account::allowList, IDC_ALLOW_LIST},
    };
    for (const auto& flag : flags) {
        // Each flag row sets the opposite of the default. For "list" the default is true, so that
        // row sets false and expects IDC_ALLOW_LIST unchecked; for every other flag it sets true.
        const bool bChanged = !(Account().*flag.field);
        QTest::addRow("%s", flag.name)
            << with(flag.field, bChanged) << flag.id << QVariant(bChanged);
    }
}

void TestAdminDialogs::accountRoundTrip()
{
    QFETCH(Account, account);
    QFETCH(int, id);
    QFETCH(QVariant, shown);
    CUserAccountDlg dlg(Mode::Edit, account);
    ShowActive(dlg);
    static const int kTexts[] = {IDC_ACCOUNT, IDC_ACCOUNT_PASSWORD, IDC_ACCOUNT_HOME};
    for (int textId : kTexts) {
        // Only the control of the row's changed field shows the row's text; every other text
        // control stays empty.
        QCOMPARE(dlg.Control<QLineEdit>(textId)->text(),
                 textId == id ? shown.toString() : QString());
    }
    static const int kChecks[] = {
        IDC_ACCOUNT_DISABLED, IDC_ALLOW_CHANGE_PASSWORD, IDC_ALLOW_UPLOAD,     IDC_ALLOW_DOWNLOAD,
        IDC_ALLOW_DELETE,     IDC_ALLOW_RENAME,          IDC_ALLOW_CREATE_DIR, IDC_ALLOW_LIST};
    for (int checkId : kChecks) {
        // IDC_ALLOW_LIST is the only check box checked by default, matching Account's defaults.
        const bool bDefault = checkId == IDC_ALLOW_LIST;
        QCOMPARE(dlg.Control<QCheckBox>(checkId)->isChecked(),
                 checkId == id ? shown.toBool() : bDefault);
    }
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // OK without any edits must give back exactly the account passed to the constructor.
    QVERIFY(dlg.EditedAccount() == account);
}

void TestAdminDialogs::anonymousSwitch()
{
    CUserAccountDlg dlg(Mode::Add);
    ShowActive(dlg);
    auto* name = dlg.Control<QLineEdit>(IDC_ACCOUNT);
    auto* password = dlg.Control<QLineEdit>(IDC_ACCOUNT_PASSWORD);
    auto* changePassword = dlg.Control<QCheckBox>(IDC_ALLOW_CHANGE_PASSWORD);
    auto* anonymous = dlg.Control<QCheckBox>(IDC_ACCOUNT_ANONYMOUS);
    QTest::keyClicks(name, QStringLiteral("carol"));
    QTest::keyClicks(password, QStringLiteral("pw"));
    QTest::keyClicks(dlg.Control(IDC_ACCOUNT_HOME), QStringLiteral("/pub"));
    // The change-password box is checked before the anonymous switch, to show what locking does to
    // a box that was already set.
    changePassword->setChecked(true);

    // Checking anonymous replaces the typed name with "anonymous", clears the password and
    // disables the name, password and change-password controls. The home text is left as typed.
    QTest::mouseClick(anonymous, Qt::LeftButton);
    QCOMPARE(name->text(), QStringLiteral("anonymous"));
    QVERIFY(password->text().isEmpty());
    QVERIFY(!name->isEnabled());
    QVERIFY(!password->isEnabled());
    QVERIFY(!changePassword->isEnabled());
    QVERIFY(changePassword->isChecked()); // locked, not cleared
    QCOMPARE(dlg.Control<QLineEdit>(IDC_ACCOUNT_HOME)->text(), QStringLiteral("/pub"));

    // Unchecking empties the name and re-enables the three controls; "carol" is not restored.
    QTest::mouseClick(anonymous, Qt::LeftButton);
    QVERIFY(name->text().isEmpty()); // the name typed before does not come back
    QVERIFY(password->text().isEmpty());
    QVERIFY(name->isEnabled() && password->isEnabled() && changePassword->isEnabled());

    // Anonymous is checked again before OK, so the result reflects the anonymous state: the fixed
    // name, an empty password and the locked but still checked change-password box.
    QTest::mouseClick(anonymous, Qt::LeftButton);
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    const Account account = dlg.EditedAccount();
    QCOMPARE(account.name, QStringLiteral("anonymous"));
    QVERIFY(account.password.isEmpty());
    QVERIFY(anonymous->isChecked());
    QVERIFY(account.changePassword); // a locked box still counts
    QCOMPARE(account.home, QStringLiteral("/pub"));
}

void TestAdminDialogs::passwordToggle()
{
    CUserAccountDlg dlg(Mode::Edit);
    ShowActive(dlg);
    auto* password = dlg.Control<QLineEdit>(IDC_ACCOUNT_PASSWORD);
    // The show-password box is found by its id through Control, the same way as the controls with
    // resource ids.
    auto* show = dlg.Control<QCheckBox>(CUserAccountDlg::kShowPasswordId);
    QVERIFY(show);
    QCOMPARE(show->text(), QStringLiteral("顯示"));
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    QTest::mouseClick(show, Qt::LeftButton);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // The toggle sits beside the edit, inside the dialog.
    QVERIFY(show->geometry().left() >= password->geometry().right());
    QVERIFY(dlg.rect().contains(show->geometry()));
}

void TestAdminDialogs::textReturnedAsTyped_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");

    QTest::newRow("name") << false << "bob" << true;
    QTest::newRow("name, empty") << false << "" << true;
    QTest::newRow("name, cancelled") << false << "bob" << false;
    QTest::newRow("folder, blanks kept") << true << " 新資料夾 " << true;
    QTest::newRow("folder, cancelled") << true << "x" << false;
}

void TestAdminDialogs::textReturnedAsTyped()
{
    QFETCH(bool, folder);
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    const QString sentinel = QStringLiteral("untouched");
    // Both dialogs are built with the sentinel in every row, though only the one chosen below is
    // shown and used.
    CAccountNameDlg nameDlg(sentinel);
    CNewFolderDlg folderDlg(sentinel);
    // The static_cast gives both arms of the conditional the common base type CInputDialog&.
    CInputDialog& dlg = folder ? static_cast<CInputDialog&>(folderDlg) : nameDlg;
    ShowActive(dlg);
    auto* edit = dlg.Control<QLineEdit>(folder ? IDC_NEW_FOLDER_NAME : IDC_ACCOUNT_NAME);
    QCOMPARE(edit->text(), sentinel);
    edit->clear();
    edit->insert(typed); // typed text need not be Latin-1, which key clicks are limited to
    QTest::mouseClick(dlg.Control<QPushButton>(ok ? IDOK : IDCANCEL), Qt::LeftButton);
    QCOMPARE(dlg.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    const QString value = folder ? folderDlg.FolderName() : nameDlg.AccountName();
    // OK returns the text exactly as typed, empty or with surrounding blanks. Cancel returns the
    // sentinel given to the constructor.
    QCOMPARE(value, ok ? typed : sentinel);
}

// A name with white space would reach the server as two arguments: the name and the start of
// the next one. Every dialog that takes a name refuses it and stays open to mend it.
void TestAdminDialogs::accountNameWithSpaceRefused_data()
{
    QTest::addColumn<QString>("dialog"); // "name", "add" or "edit"
    QTest::addColumn<QString>("typed");
    for (const char* dialog : {"name", "add", "edit"}) {
        QTest::addRow("%s, inner space", dialog) << dialog << "bob smith";
        QTest::addRow("%s, leading space", dialog) << dialog << " bob";
        QTest::addRow("%s, tab", dialog) << dialog << "bob\t";
        // U+3000 is a Unicode white-space character, so it is refused like an ASCII space or tab.
        QTest::addRow("%s, ideographic space", dialog) << dialog << QStringLiteral("王\u3000小明");
    }
}

void TestAdminDialogs::accountNameWithSpaceRefused()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    CAccountNameDlg nameDlg;
    // accountDlg is built in every row; in "name" rows it is never shown and its mode does not
    // matter.
    CUserAccountDlg accountDlg(dialog == "add" ? Mode::Add : Mode::Edit);
    CInputDialog& dlg = dialog == "name" ? static_cast<CInputDialog&>(nameDlg) : accountDlg;
    // The plain name dialog and the account editor keep the name in controls with different ids.
    const int editId = dialog == "name" ? IDC_ACCOUNT_NAME : IDC_ACCOUNT;
    ShowActive(dlg);
    dlg.Control<QLineEdit>(editId)->insert(typed);

    QString text;
    auto answered = answerModal<QMessageBox>([&](QMessageBox& box) {
        text = box.text();
        box.button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QVERIFY(answered->answered());
    QCOMPARE(text, QStringLiteral("帳號名稱不可包含空白字元。"));
    QVERIFY(dlg.isVisible());
    QCOMPARE(dlg.result(), 0);
    QCOMPARE(dlg.Control<QLineEdit>(editId)->text(), typed);
    // After the refusal the name edit holds the focus again, so the user can correct the name
    // right away.
    QCOMPARE(dlg.focusWidget(), dlg.Control(editId));
}

void TestAdminDialogs::snapshots()
{
    // Without a directory there is nothing to write, so the whole test is skipped instead of
    // passing with no output.
    if (SnapshotDir().isEmpty())
        QSKIP("COPPICE_SNAPSHOT_DIR is not set");
    {
        CUserAccountDlg dlg(Mode::Add);
        ShowActive(dlg);
        QTest::keyClicks(dlg.Control(IDC_ACCOUNT), QStringLiteral("carol"));
        QTest::keyClicks(dlg.Control(IDC_ACCOUNT_PASSWORD), QStringLiteral("secret"));
        Snapshot(dlg, QStringLiteral("user-account-add"));
    }
    {
        CUserAccountDlg dlg(Mode::Edit);
        ShowActive(dlg);
        dlg.Control<QCheckBox>(IDC_ACCOUNT_DISABLED)->setChecked(true);
        dlg.Control<QCheckBox>(IDC_ALLOW_DOWNLOAD)->setChecked(true);
        QTest::keyClicks(dlg.Control(IDC_ACCOUNT_PASSWORD), QStringLiteral("shown"));
        // The show-password box is set directly here, so the edit-mode image shows the typed
        // password while it is toggled on.
        dlg.Control<QCheckBox>(CUserAccountDlg::kShowPasswordId)->setChecked(true);
        Snapshot(dlg, QStringLiteral("user-account-edit"));
    }
    {
        CIpAddressDlg dlg;
        ShowActive(dlg);
        // The address is typed key by key, so the image shows the fields as filled by the edit's
        // own focus moves.
        TypeAtFocus(QStringLiteral("192.168.1.20"));
        Snapshot(dlg, QStringLiteral("ip-address-filled"));
    }
    {
        CAccountNameDlg dlg;
        ShowActive(dlg);
        QTest::keyClicks(dlg.Control(IDC_ACCOUNT_NAME), QStringLiteral("bob"));
        Snapshot(dlg, QStringLiteral("account-name"));
    }
    {
        CNewFolderDlg dlg;
        ShowActive(dlg);
        Snapshot(dlg, QStringLiteral("new-folder"));
    }
    {
        CAdminPasswordDlg dlg;
        ShowActive(dlg);
        QTest::keyClicks(dlg.Control(IDC_ADMIN_PASSWORD), QStringLiteral("Secret"));
        QTest::keyClicks(dlg.Control(IDC_ADMIN_CONFIRM), QStringLiteral("secret"));
        Snapshot(dlg, QStringLiteral("admin-password"));
        // The mismatch box is captured from inside the handler, while it is still on screen,
        // before its OK is pressed.
        auto answered = answerModal<QMessageBox>([](QMessageBox& box) {
            Snapshot(box, QStringLiteral("admin-password-mismatch"));
            box.button(QMessageBox::Ok)->click();
        });
        // click() presses OK directly here, since only the resulting box is wanted, not mouse
        // handling.
        dlg.Control<QPushButton>(IDOK)->click();
        QVERIFY(answered->answered());
    }
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAdminDialogs)
#include "tst_admindialogs.moc"
