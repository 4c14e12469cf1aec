/*
 * Lays out the account-name dialog from a control table. It binds the edit to m_strAccount, which
 * starts as the suggested name and is read back before OK is judged.
 */
#include "admin/AccountNameDlg.h"

#include "admin/AccountNameCheck.h"
#include "res/ControlIds.h"

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CAccountNameDlg", text)
using K = ControlKind;

// The texts are only marked for translation here (QT_TRANSLATE_NOOP) under the dialog's context;
// they are not translated in this table.
const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("請輸入使用者帳號："), 7, 7, 113, 8, CS_NONE, "accountLabel"},
    {IDC_ACCOUNT_NAME, K::Edit, "", 7, 22, 136, 12, CS_NONE, "accountEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 7, 46, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 93, 46, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CAccountNameDlg::CAccountNameDlg(const QString& strAccount, QWidget* parent)
    : CInputDialog(parent), m_strAccount(strAccount)
{
    static const FieldBinding<CAccountNameDlg> kBindings[] = {
        {IDC_ACCOUNT_NAME, &CAccountNameDlg::m_strAccount},
    };
    Build({"CAccountNameDlg", QT_TRANSLATE_NOOP("CAccountNameDlg", "帳號"), 150, 67, kControls});
    Bind(*this, kBindings);
}

void CAccountNameDlg::accept()
{
    // This must run first so the check sees the typed text rather than the name the dialog opened
    // with.
    readControls();
    if (!AccountNameCheck::Refuse(*this, m_strAccount, IDC_ACCOUNT_NAME))
        CInputDialog::accept();
}
