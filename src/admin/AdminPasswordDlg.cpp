/*
 * Builds the two-entry password dialog from its control table and binds each password edit to a
 * member. accept copies the entries out and closes only when they match exactly.
 */
#include "admin/AdminPasswordDlg.h"

#include "res/ControlIds.h"

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CAdminPasswordDlg", text)
using K = ControlKind;

const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("請注意：密碼大小寫不同！"), 7, 7, 133, 9, CS_NONE, "caseNote"},
    {IDC_STATIC, K::Label, TR("輸入密碼："), 7, 29, 44, 8, CS_NONE, "passwordLabel"},
    {IDC_ADMIN_PASSWORD, K::PasswordEdit, "", 52, 27, 103, 13, CS_NONE, "passwordEdit"},
    {IDC_STATIC, K::Label, TR("確認密碼："), 7, 46, 42, 8, CS_NONE, "confirmLabel"},
    {IDC_ADMIN_CONFIRM, K::PasswordEdit, "", 52, 43, 103, 14, CS_NONE, "confirmEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 39, 67, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 105, 67, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CAdminPasswordDlg::CAdminPasswordDlg(QWidget* parent) : CInputDialog(parent)
{
    static const FieldBinding<CAdminPasswordDlg> kBindings[] = {
        {IDC_ADMIN_PASSWORD, &CAdminPasswordDlg::m_strNewPassword},
        {IDC_ADMIN_CONFIRM, &CAdminPasswordDlg::m_strConfirm},
    };
    Build({"CAdminPasswordDlg", QT_TRANSLATE_NOOP("CAdminPasswordDlg", "管理者密碼"), 162, 88,
           kControls});
    Bind(*this, kBindings);
}

void CAdminPasswordDlg::accept()
{
    // Copies both edits into the bound members so the comparison sees what was typed.
    readControls();
    // QString comparison is by code unit, so "Abc" and "abc" differ and are refused.
    if (m_strNewPassword != m_strConfirm) {
        // Shows the warning box and returns focus to the first password edit.
        Refuse(tr("密碼不相符"), tr("密碼不相符，請注意大小寫！"), "mismatchBox",
               IDC_ADMIN_PASSWORD);
        return; // both entries stay as they are
    }
    QDialog::accept();
}
