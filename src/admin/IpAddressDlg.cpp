/*
 * Asks for one IPv4 address through a small control table: Build lays out a label, a custom
 * address edit and OK/Cancel, asking CreateControl for the widget of the custom slot, and Bind
 * ties m_strAddress to that edit. accept keeps the dialog open until all four fields hold digits.
 */
#include "admin/IpAddressDlg.h"

#include "admin/IpAddressEdit.h"
#include "res/ControlIds.h"

namespace {

#define TR(text) QT_TRANSLATE_NOOP("CIpAddressDlg", text)
using K = ControlKind;

const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, TR("請輸入 IP 位址："), 7, 7, 58, 8, CS_NONE, "addressLabel"},
    {IDC_IP_ADDRESS, K::Custom, "", 7, 23, 114, 11, CS_NONE, "addressEdit"},
    {IDOK, K::DefaultButton, TR("確定"), 7, 46, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, TR("取消"), 71, 46, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

// Supplies a widget only for the address slot; every other id gets nullptr.
QWidget* CreateControl(const DialogControl& control, QWidget* parent)
{
    if (control.id == IDC_IP_ADDRESS)
        return new CIpAddressEdit(parent);
    return nullptr;
}

} // namespace

CIpAddressDlg::CIpAddressDlg(QWidget* parent) : CInputDialog(parent)
{
    // An empty address leaves the four fields blank when it is written at the first show.
    static const FieldBinding<CIpAddressDlg> kBindings[] = {
        {IDC_IP_ADDRESS, &CIpAddressDlg::m_strAddress},
    };
    Build({"CIpAddressDlg", QT_TRANSLATE_NOOP("CIpAddressDlg", "IP 位址"), 128, 67, kControls},
          CreateControl);
    Bind(*this, kBindings);
}

CIpAddressEdit* CIpAddressDlg::AddressEdit() const
{
    return Control<CIpAddressEdit>(IDC_IP_ADDRESS);
}

void CIpAddressDlg::accept()
{
    // Checked before the base accept runs, so an incomplete address returns here and the dialog
    // stays open.
    if (!AddressEdit()->IsComplete()) {
        Refuse(windowTitle(), tr("請填入 IP 位址的全部四個欄位，例如 192.168.1.20。"),
               "incompleteAddressBox", IDC_IP_ADDRESS);
        return;
    }
    CInputDialog::accept();
}
