#pragma once

#include <QMetaProperty>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <variant>
#include <vector>

class CDialogTemplate;

// One row of a binding table: a control id and the field of a value type that the control
// shows. A QString field goes to a control whose user property is a string (a line edit's
// text, an address entry's address), a bool field to one whose user property is a bool (a
// check box's checked state). An int field is a flag shown in such a check box: nonzero is
// checked, and reading back gives 1 or 0.
//
//     const FieldBinding<Account> kBindings[] = {
//         {IDC_ACCOUNT, &Account::name},
//         {IDC_ALLOW_UPLOAD, &Account::allowUpload}, ...};
template <class V> struct FieldBinding
{
    int id;
    std::variant<QString V::*, bool V::*, int V::*> field;
};

// The links between a dialog's controls and the fields of its values, made from binding
// tables: Write() puts every field into its control, Read() takes every control back into its
// field. Each row is checked when it is bound: a missing control, or one whose user property
// cannot hold the field's type, stops the program there with the dialog, the id and the class
// named.
class CControlBindings
{
public:
    template <class V, std::size_t N>
    void Bind(const CDialogTemplate& controls, V& value, const FieldBinding<V> (&table)[N])
    {
        for (const FieldBinding<V>& row : table)
            std::visit([&](auto member) { Add(controls, row.id, &(value.*member)); }, row.field);
    }

    void Write() const;
    void Read() const;

private:
    using Field = std::variant<QString*, bool*, int*>;
    struct Link
    {
        QPointer<QWidget> widget;
        QMetaProperty property; // the control's user property
        Field field;
    };

    void Add(const CDialogTemplate& controls, int id, Field field);

    std::vector<Link> m_links;
};
