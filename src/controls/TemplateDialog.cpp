/*
 * Builds a QDialog's children from a template, connects OK and Cancel, and runs OnInitDialog once
 * on the first show, so the bound fields reach the controls before the dialog appears.
 */
#include "controls/TemplateDialog.h"

#include "res/ControlIds.h"

#include <QPushButton>

CTemplateDialog::CTemplateDialog(QWidget* parent, const QFont& font)
    : QDialog(parent), m_template(font)
{
}

void CTemplateDialog::Build(const DialogTemplateDef& def, const CDialogTemplate::Factory& factory)
{
    m_template.Build(this, def, factory);
    // Through the virtual slots, so a dialog that refuses or cancels its own way is obeyed.
    if (m_template.Find(IDOK))
        connect(Control<QPushButton>(IDOK), &QPushButton::clicked, this, &QDialog::accept);
    if (m_template.Find(IDCANCEL))
        connect(Control<QPushButton>(IDCANCEL), &QPushButton::clicked, this, &QDialog::reject);
    // The fixed size is the size the built children gave the dialog.
    if (!m_bResizable)
        setFixedSize(size());
}

void CTemplateDialog::writeControls()
{
    m_bindings.Write();
}

void CTemplateDialog::readControls()
{
    m_bindings.Read();
}

void CTemplateDialog::OnInitDialog()
{
    writeControls();
}

void CTemplateDialog::showEvent(QShowEvent* event)
{
    // The flag keeps a later show, after a hide, from writing the fields into the controls again.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}
