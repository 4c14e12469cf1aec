#pragma once

#include "controls/TemplateDialog.h"

#include <QString>

// A fixed-size modal dialog that asks for values: its bound fields go into the controls when
// it first shows and are read back when OK is pressed. A dialog is made for one use; the
// caller gives it its values, runs exec() and, on Accepted, takes them back.
class CInputDialog : public CTemplateDialog
{
    Q_OBJECT

public:
    // OK: reads the controls and closes. A dialog that refuses overrides it.
    void accept() override;

    // For an accept() that refuses: says why in a warning box, then puts the focus on the
    // control to mend. The dialog stays open with every entry as it is.
    void Refuse(const QString& title, const QString& text, const char* objectName, int focusId);

protected:
    explicit CInputDialog(QWidget* parent);
};
