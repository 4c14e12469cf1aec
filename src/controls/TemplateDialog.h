#pragma once

#include "controls/ControlBindings.h"
#include "controls/DialogTemplate.h"

#include <QDialog>

// The base of the program's dialogs: children built from a template table, typed lookups of
// them by id, fields of value objects bound to controls by table, and a set-up that runs once,
// before the first show.
//
//     CMyDlg::CMyDlg(const Account& account, QWidget* parent)
//         : CTemplateDialog(parent), m_account(account)
//     {
//         Build(kTemplate);                  // OK and Cancel close the dialog
//         Bind(m_account, kBindings);        // {IDC_ALLOW_UPLOAD, &Account::allowUpload}, ...
//     }
//
// On the first show OnInitDialog() writes the bound fields into the controls; accept() of an
// input dialog reads them back (readControls()). A lookup of a missing id or of the wrong
// class stops the program with the dialog, the id and the classes named (CDialogTemplate).
class CTemplateDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CTemplateDialog(QWidget* parent = nullptr,
                             const QFont& font = CDialogUnits::DialogFont());

    QWidget* Control(int id) const { return m_template.Control(id); }
    template <class T> T* Control(int id) const { return m_template.Control<T>(id); }
    const CDialogTemplate& Template() const { return m_template; }

    // The bound fields into their controls, and the controls back into the fields.
    void writeControls();
    void readControls();

protected:
    // Builds the children, connects OK to accept() and Cancel to reject() where the template
    // has them, and fixes the size unless the dialog is resizable.
    void Build(const DialogTemplateDef& def, const CDialogTemplate::Factory& factory = {});
    // Binds each row's control to the field of value, which must outlive the dialog's use.
    template <class V, std::size_t N> void Bind(V& value, const FieldBinding<V> (&table)[N])
    {
        m_bindings.Bind(m_template, value, table);
    }
    // A resizable dialog keeps the size policy its subclass gives it.
    void SetResizable(bool bResizable) { m_bResizable = bResizable; }

    // Runs once, when the dialog is first shown, before it appears: writes the bound fields
    // into their controls. An override adds its own set-up after calling this one.
    virtual void OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    CDialogTemplate m_template;
    CControlBindings m_bindings;
    bool m_bResizable = false;
    bool m_bInitialised = false;
};
