#include "admin/AccountNameDlg.h"

#include "res/ControlIds.h"

#include <QLineEdit>

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CAccountNameDlg", text)
using K = ControlKind;

const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("請輸入使用者帳號："), 7, 7, 113, 8, CS_NONE, "accountLabel"},
    {IDC_ACCOUNT_NAME, K::Edit, "", 7, 22, 136, 12, CS_NONE, "accountEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 7, 46, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 93, 46, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CAccountNameDlg::CAccountNameDlg(QWidget* parent) : CInputDialog(parent)
{
    Build({"CAccountNameDlg", QT_TRANSLATE_NOOP("CAccountNameDlg", "帳號"), 150, 67, kControls});
}

void CAccountNameDlg::WriteControls()
{
    Control<QLineEdit>(IDC_ACCOUNT_NAME)->setText(m_strAccount);
}

void CAccountNameDlg::accept()
{
    ReadControls();
    if (!RefuseAccountName(m_strAccount, IDC_ACCOUNT_NAME))
        CInputDialog::accept();
}

void CAccountNameDlg::ReadControls()
{
    m_strAccount = Control<QLineEdit>(IDC_ACCOUNT_NAME)->text();
}
