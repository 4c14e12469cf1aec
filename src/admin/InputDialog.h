#pragma once

#include "controls/DialogTemplate.h"

#include <QDialog>

// Base of the administration dialogs: a fixed-size modal dialog built from a template, whose
// members are put into the controls when it first shows and read back when OK is pressed.
// A dialog is made for one use; the caller sets its members, runs exec() and, on Accepted,
// reads them.
class CInputDialog : public QDialog
{
    Q_OBJECT

public:
    QWidget* Control(int id) const { return m_template.Control(id); }
    template <class T> T* Control(int id) const { return m_template.Control<T>(id); }

    // Members to controls and back.
    virtual void WriteControls() {}
    virtual void ReadControls() {}

    // OK: reads the controls and closes. A dialog that refuses overrides it.
    void accept() override;

protected:
    explicit CInputDialog(QWidget* parent);

    // Builds the controls, wires OK and Cancel and fixes the size.
    void Build(const DialogTemplateDef& def, const CDialogTemplate::Factory& factory = {});
    // Runs before the first show, after the template is built: writes the controls.
    virtual void OnInitDialog();
    // For an accept() that refuses: says why in a warning box, then puts the focus on the
    // control to mend. The dialog stays open with every entry as it is.
    void Refuse(const QString& title, const QString& text, const char* objectName, int focusId);
    // An account name with white space would split into two arguments on the server's line.
    bool RefuseAccountName(const QString& name, int focusId);

    void showEvent(QShowEvent* event) override;

    CDialogTemplate m_template;

private:
    bool m_bInitialised = false;
};
