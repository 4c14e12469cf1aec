/*
 * Base for small input dialogs built from a dialog template. Build creates the controls, wires OK
 * and Cancel and fixes the size. The first show calls OnInitDialog, which writes the values into
 * the controls, and accept reads them back before the dialog closes. Refuse warns the user and
 * returns focus to the control at fault.
 */
#include "admin/InputDialog.h"

#include "res/ControlIds.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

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
    // The dialog is fixed to the size the template gave it, to match the frame without resize.
    setFixedSize(size());
}

void CInputDialog::OnInitDialog()
{
    WriteControls();
}

void CInputDialog::showEvent(QShowEvent* event)
{
    // Only the first show runs OnInitDialog, so hiding and showing the dialog again keeps what the
    // user typed.
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CInputDialog::Refuse(const QString& title, const QString& text, const char* objectName,
                          int focusId)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setObjectName(QLatin1String(objectName));
    box.exec();
    // Focus goes back to the control at fault once the warning closes; an unknown id leaves focus
    // where it is.
    if (QWidget* control = Control(focusId))
        control->setFocus();
}

bool CInputDialog::RefuseAccountName(const QString& name, int focusId)
{
    // Any space character refuses the name. False means the name passed and no warning was shown.
    if (!std::any_of(name.begin(), name.end(), [](QChar ch) { return ch.isSpace(); }))
        return false;
    Refuse(tr("帳號名稱無效"), tr("帳號名稱不可包含空白字元。"), "accountNameBox", focusId);
    return true;
}

void CInputDialog::accept()
{
    // The controls are read before QDialog::accept, so the values are in place when exec returns.
    ReadControls();
    QDialog::accept();
}
