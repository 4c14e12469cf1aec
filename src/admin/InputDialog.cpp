#include "admin/InputDialog.h"

#include "res/ControlIds.h"

#include <QPushButton>

CInputDialog::CInputDialog(QWidget* parent) : QDialog(parent)
{
    // Caption, system menu and a frame that does not resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CInputDialog::Build(const DialogTemplateDef& def, const CDialogTemplate::Factory& factory)
{
    m_template.Build(this, def, factory);
    if (auto* ok = Control<QPushButton>(IDOK))
        connect(ok, &QPushButton::clicked, this, &CInputDialog::accept);
    if (auto* cancel = Control<QPushButton>(IDCANCEL))
        connect(cancel, &QPushButton::clicked, this, &CInputDialog::reject);
    setFixedSize(size());
}

void CInputDialog::OnInitDialog()
{
    WriteControls();
}

void CInputDialog::showEvent(QShowEvent* event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CInputDialog::accept()
{
    ReadControls();
    QDialog::accept();
}
