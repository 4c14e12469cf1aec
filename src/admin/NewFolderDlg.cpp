/*
 * Asks for a new folder name: Build lays out a label, one edit and OK/Cancel from the table, and
 * Bind ties m_strFolder to the edit, which starts with the name passed to the constructor.
 */
#include "admin/NewFolderDlg.h"

#include "res/ControlIds.h"

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CNewFolderDlg", text)
using K = ControlKind;

const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("名稱："), 7, 8, 28, 9, CS_NONE, "folderLabel"},
    {IDC_NEW_FOLDER_NAME, K::Edit, "", 40, 7, 126, 13, CS_NONE, "folderEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 7, 35, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 116, 35, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CNewFolderDlg::CNewFolderDlg(const QString& strFolder, QWidget* parent)
    : CInputDialog(parent), m_strFolder(strFolder)
{
    static const FieldBinding<CNewFolderDlg> kBindings[] = {
        {IDC_NEW_FOLDER_NAME, &CNewFolderDlg::m_strFolder},
    };
    Build({"CNewFolderDlg", QT_TRANSLATE_NOOP("CNewFolderDlg", "新增資料夾"), 173, 56, kControls});
    Bind(*this, kBindings);
}
