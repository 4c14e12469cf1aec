/*
 * A modal dialog base whose OK reads the controls back through readControls before QDialog closes
 * it. Refuse shows a named warning box and returns the focus to the control given by id.
 */
#include "controls/InputDialog.h"

#include <QMessageBox>

CInputDialog::CInputDialog(QWidget* parent) : CTemplateDialog(parent)
{
    // Caption, system menu and a frame that does not resize.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void CInputDialog::Refuse(const QString& title, const QString& text, const char* objectName,
                          int focusId)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box.setObjectName(QLatin1String(objectName));
    box.exec();
    Control(focusId)->setFocus();
}

void CInputDialog::accept()
{
    readControls();
    QDialog::accept();
}
