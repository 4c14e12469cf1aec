#pragma once

#include "controls/DialogUnits.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <span>

class QDialog;

enum class ControlKind
{
    Label,
    Edit,
    PasswordEdit,
    CheckBox,
    Button,
    DefaultButton,
    GroupBox,
    Picture,
    Custom, // made by the dialog's factory
};

// Initial state bits of a template control.
enum ControlStyle : unsigned
{
    CS_NONE = 0,
    CS_DISABLED = 0x1,
    CS_HIDDEN = 0x2,
};

// One control of a dialog template, in dialog units. The caption is translated in the
// template's context.
struct DialogControl
{
    int id;
    ControlKind kind;
    const char* caption;
    int x, y, cx, cy;
    unsigned style;
    const char* objectName;
};

// A dialog as data: its title and client size in dialog units, and its controls in tab order.
struct DialogTemplateDef
{
    const char* context; // translation context of the texts
    const char* title;
    int cx, cy;
    std::span<const DialogControl> controls;
};

// Builds a dialog's children from a template table and finds them again by id.
//
//     static const DialogControl kControls[] = {
//         {IDC_STATIC, ControlKind::Label, QT_TRANSLATE_NOOP("MyDlg", "名稱："), 7, 8, 28, 9,
//          CS_NONE, "nameLabel"},
//         {IDC_NAME, ControlKind::Edit, "", 40, 7, 126, 13, CS_NONE, "nameEdit"}, ...};
//     m_template.Build(this, {"MyDlg", QT_TRANSLATE_NOOP("MyDlg", "標題"), 173, 56, kControls});
//     auto* edit = m_template.Control<QLineEdit>(IDC_NAME);
//
// A label gets the control that follows it as its buddy when that is an input. Group boxes
// are frames behind their controls, not their parents. A factory, when given, is asked first
// for every control and makes the custom ones (and may replace standard ones).
//
// Control() is for controls the dialog knows it has: an id the template lacks, or a control
// of another class than asked for, stops the program at once with a message naming the
// dialog, the id and both classes, instead of handing back a null to trip over later.
// Find() is the lookup that may miss.
class CDialogTemplate
{
public:
    using Factory = std::function<QWidget*(const DialogControl& control, QWidget* parent)>;

    explicit CDialogTemplate(const QFont& font = CDialogUnits::DialogFont());

    void Build(QDialog* dialog, const DialogTemplateDef& def, const Factory& factory = {});

    QWidget* Control(int id) const { return Expect(id, &QWidget::staticMetaObject); }
    template <class T> T* Control(int id) const
    {
        return static_cast<T*>(Expect(id, &T::staticMetaObject));
    }
    // The control, or null when the template has no such id (or it is gone).
    QWidget* Find(int id) const { return m_controls.value(id); }

    // The dialog's translation context, which also names it in a failed lookup.
    const char* Context() const { return m_context; }
    const CDialogUnits& Units() const { return m_units; }
    const QFont& Font() const { return m_font; }
    // The control's template rectangle in pixels.
    QRect Geometry(const DialogControl& control) const;

private:
    QWidget* Create(const DialogControl& control, QWidget* parent, const char* context) const;
    // The control of that id if it is a type; fatal otherwise.
    QWidget* Expect(int id, const QMetaObject* type) const;

    const char* m_context = "";
    QFont m_font;
    CDialogUnits m_units;
    QHash<int, QPointer<QWidget>> m_controls;
};
