/*
 * Builds the rename dialog from a table of controls and binds its one field to m_strName, which
 * holds the current name on opening and the typed name after accept.
 */
#include "console/RenameDlg.h"

#include "res/ControlIds.h"

#include <QLineEdit>

namespace {

// The name field; the dialog has no other input.
constexpr int kNameId = IDC_NEW_FOLDER_NAME;

// QT_TRANSLATE_NOOP only marks the texts for translation under the "CRenameDlg" context; the macro
// is undefined again after the table.
#define TR(text) QT_TRANSLATE_NOOP("CRenameDlg", text)
using K = ControlKind;

const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("新名稱："), 7, 8, 36, 9, CS_NONE, "renameLabel"},
    {kNameId, K::Edit, "", 46, 7, 160, 13, CS_NONE, "renameEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 100, 35, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 156, 35, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CRenameDlg::CRenameDlg(const QString& strName, bool bFolder, QWidget* parent)
    : CInputDialog(parent), m_strName(strName), m_bFolder(bFolder)
{
    static const FieldBinding<CRenameDlg> kBindings[] = {
        {kNameId, &CRenameDlg::m_strName},
    };
    Build({"CRenameDlg", QT_TRANSLATE_NOOP("CRenameDlg", "重新命名"), 213, 56, kControls});
    Bind(*this, kBindings);
}

void CRenameDlg::OnInitDialog()
{
    CInputDialog::OnInitDialog();
    auto* edit = Control<QLineEdit>(kNameId);
    // The extension usually stays; a leading dot is a hidden file's name, not an extension.
    const qsizetype dot = m_bFolder ? -1 : m_strName.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        edit->setSelection(0, int(dot));
    else
        edit->selectAll();
    edit->setFocus();
}

void CRenameDlg::accept()
{
    // The field is read into m_strName before the check, so an empty entry is refused and the
    // dialog stays open.
    readControls();
    if (m_strName.isEmpty()) {
        Refuse(tr("重新命名"), tr("請輸入新的名稱。"), "renameRefusal", kNameId);
        return;
    }
    CInputDialog::accept();
}
