/*
 * Edits one Account through a control table: Bind maps each edit and check box straight onto
 * m_account's fields, OnInitDialog shows the controls of the current mode, and accept reads the
 * controls back and runs the name check before closing. The anonymous box and the show-password
 * toggle are wired by hand, since neither is an account field.
 */
#include "admin/UserAccountDlg.h"

#include "admin/AccountNameCheck.h"
#include "res/ControlIds.h"

#include <QCheckBox>
#include <QLineEdit>

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CUserAccountDlg", text)
using K = ControlKind;

// The password edit is narrower than the rest to leave room for its show toggle.
const DialogControl kControls[] = {
    {IDC_STATIC, K::GroupBox, TR("基本資料"), 7, 7, 195, 71, CS_NONE, "basicGroup"},
    {IDC_STATIC, K::Label, TR("帳號："), 13, 18, 30, 8, CS_NONE, "accountLabel"},
    {IDC_ACCOUNT, K::Edit, "", 49, 15, 145, 12, CS_NONE, "accountEdit"},
    {IDC_STATIC, K::Label, TR("密碼："), 13, 33, 30, 8, CS_NONE, "passwordLabel"},
    {IDC_ACCOUNT_PASSWORD, K::PasswordEdit, "", 49, 31, 113, 12, CS_NONE, "passwordEdit"},
    {CUserAccountDlg::kShowPasswordId, K::CheckBox, TR("顯示"), 166, 32, 30, 10, CS_NONE,
     "showPasswordCheck"},
    {IDC_ACCOUNT_DISABLED, K::CheckBox, TR("停用帳號"), 49, 48, 48, 11, CS_NONE, "disabledCheck"},
    {IDC_ACCOUNT_ANONYMOUS, K::CheckBox, TR("匿名存取"), 49, 48, 49, 11, CS_NONE, "anonymousCheck"},
    {IDC_PASSWORD_NOTE, K::Label, TR("※密碼保持空白代表不修改"), 99, 49, 96, 8, CS_NONE,
     "passwordNote"},
    {IDC_ALLOW_CHANGE_PASSWORD, K::CheckBox, TR("允許自行修改密碼"), 49, 62, 144, 12, CS_NONE,
     "changePasswordCheck"},
    {IDC_STATIC, K::GroupBox, TR("權限"), 7, 85, 195, 86, CS_NONE, "permissionGroup"},
    {IDC_STATIC, K::Label, TR("根目錄："), 13, 96, 34, 8, CS_NONE, "homeLabel"},
    {IDC_ACCOUNT_HOME, K::Edit, "", 49, 94, 145, 12, CS_NONE, "homeEdit"},
    {IDC_HOME_NOTE, K::Label, TR("※根目錄保持空白代表不修改"), 50, 109, 143, 8, CS_NONE,
     "homeNote"},
    {IDC_ALLOW_UPLOAD, K::CheckBox, TR("允許上傳"), 49, 121, 70, 10, CS_NONE, "uploadCheck"},
    {IDC_ALLOW_DOWNLOAD, K::CheckBox, TR("允許下載"), 129, 120, 70, 10, CS_NONE, "downloadCheck"},
    {IDC_ALLOW_DELETE, K::CheckBox, TR("允許刪除"), 49, 137, 70, 10, CS_NONE, "deleteCheck"},
    {IDC_ALLOW_RENAME, K::CheckBox, TR("允許重新命名"), 129, 137, 70, 10, CS_NONE, "renameCheck"},
    {IDC_ALLOW_CREATE_DIR, K::CheckBox, TR("允許新增資料夾"), 49, 155, 75, 10, CS_NONE,
     "createDirCheck"},
    {IDC_ALLOW_LIST, K::CheckBox, TR("允許瀏覽目錄"), 129, 156, 70, 10, CS_NONE, "listCheck"},
    {IDOK, K::DefaultButton, TR("確定"), 95, 177, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 152, 177, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

// The anonymous switch is the editor's own state, not the account's: it only fills the name.
const FieldBinding<Account> kBindings[] = {
    {IDC_ACCOUNT, &Account::name},
    {IDC_ACCOUNT_PASSWORD, &Account::password},
    {IDC_ACCOUNT_HOME, &Account::home},
    {IDC_ACCOUNT_DISABLED, &Account::disabled},
    {IDC_ALLOW_CHANGE_PASSWORD, &Account::changePassword},
    {IDC_ALLOW_UPLOAD, &Account::allowUpload},
    {IDC_ALLOW_DOWNLOAD, &Account::allowDownload},
    {IDC_ALLOW_DELETE, &Account::allowDelete},
    {IDC_ALLOW_RENAME, &Account::allowRename},
    {IDC_ALLOW_CREATE_DIR, &Account::allowCreateDir},
    {IDC_ALLOW_LIST, &Account::allowList},
};

} // namespace

CUserAccountDlg::CUserAccountDlg(Mode eMode, const Account& account, QWidget* parent)
    : CInputDialog(parent), m_account(account), m_eMode(eMode)
{
    Build({"CUserAccountDlg", QT_TRANSLATE_NOOP("CUserAccountDlg", "使用者帳號"), 209, 198,
           kControls});
    Bind(m_account, kBindings);
    // clicked, not toggled, so only a user's click runs OnAnonymous and a programmatic change of
    // the box does not clear the name.
    connect(Control<QCheckBox>(IDC_ACCOUNT_ANONYMOUS), &QCheckBox::clicked, this,
            &CUserAccountDlg::OnAnonymous);
    connect(Control<QCheckBox>(kShowPasswordId), &QCheckBox::toggled, this,
            &CUserAccountDlg::OnShowPassword);
}

void CUserAccountDlg::OnInitDialog()
{
    CInputDialog::OnInitDialog();
    const bool bAdd = m_eMode == Mode::Add;
    // The disabled and anonymous boxes sit at the same spot in the table; each mode shows exactly
    // one of them.
    Control(IDC_ACCOUNT_DISABLED)->setVisible(!bAdd);
    Control(IDC_PASSWORD_NOTE)->setVisible(!bAdd);
    Control(IDC_HOME_NOTE)->setVisible(!bAdd);
    Control(IDC_ACCOUNT_ANONYMOUS)->setVisible(bAdd);
    // An edit shows the settings read for one account; under another name they would be
    // written over that account's.
    Control<QLineEdit>(IDC_ACCOUNT)->setReadOnly(!bAdd);
}

void CUserAccountDlg::accept()
{
    // Reads the controls first so the name check sees the text now in the edit, not the one the
    // dialog opened with.
    readControls();
    // When the check refuses, the dialog stays open.
    if (!AccountNameCheck::Refuse(*this, m_account.name, IDC_ACCOUNT))
        CInputDialog::accept();
}

void CUserAccountDlg::OnAnonymous()
{
    // Reads every control first, because writeControls below writes all of m_account back and
    // would otherwise undo the user's other changes.
    readControls();
    const bool bAnonymous = Control<QCheckBox>(IDC_ACCOUNT_ANONYMOUS)->isChecked();
    // Unchecking does not bring back a name typed before: both texts start empty again.
    m_account.name = bAnonymous ? QStringLiteral("anonymous") : QString();
    // The password is cleared whether the box was checked or unchecked.
    m_account.password.clear();
    // While checked, the name, password, show toggle and change-password box cannot be edited.
    for (int id : {IDC_ACCOUNT, IDC_ACCOUNT_PASSWORD, kShowPasswordId, IDC_ALLOW_CHANGE_PASSWORD})
        Control(id)->setEnabled(!bAnonymous);
    writeControls();
}

void CUserAccountDlg::OnShowPassword(bool bShow)
{
    // The toggle's state maps straight to the echo mode: checked shows the text, unchecked masks
    // it.
    Control<QLineEdit>(IDC_ACCOUNT_PASSWORD)
        ->setEchoMode(bShow ? QLineEdit::Normal : QLineEdit::Password);
}
