/*
 * Turns a DialogTemplateDef into child widgets of a dialog. Build sets the font and title, then
 * makes each control, with the factory asked first and Create as the fallback. It places each
 * control from dialog units through m_units, applies the disabled and hidden bits, and records it
 * by id. Last, it gives labels the inputs after them as buddies, sends group boxes to the back and
 * sizes the dialog. Lookups by type go through Expect, which ends the program on a missing id or
 * the wrong class.
 */
#include "controls/DialogTemplate.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <vector>

// The units come from the same font that Build sets on the dialog, so template coordinates match
// the text the controls show.
CDialogTemplate::CDialogTemplate(const QFont& font) : m_font(font), m_units(font) {}

QRect CDialogTemplate::Geometry(const DialogControl& control) const
{
    return m_units.ToPixels(QRect(control.x, control.y, control.cx, control.cy));
}

QWidget* CDialogTemplate::Create(const DialogControl& control, QWidget* parent,
                                 const char* context) const
{
    // Only a non-empty caption is translated; a null or empty one gives no text.
    const QString caption = control.caption && *control.caption
                                ? QCoreApplication::translate(context, control.caption)
                                : QString();
    switch (control.kind) {
    case ControlKind::Label:
        return new QLabel(caption, parent);
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(caption, parent);
        return edit;
    }
    case ControlKind::PasswordEdit: {
        auto* edit = new QLineEdit(caption, parent);
        edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    case ControlKind::CheckBox:
        return new QCheckBox(caption, parent);
    case ControlKind::Button:
        return new QPushButton(caption, parent);
    case ControlKind::DefaultButton: {
        auto* button = new QPushButton(caption, parent);
        button->setDefault(true);
        return button;
    }
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(caption, parent);
        // The caption sits on the frame line, as layouts in dialog units expect; the style's
        // own frame would start below the caption, on top of the first row of controls.
        box->setStyleSheet(QStringLiteral(
            "QGroupBox { border: 1px solid palette(mid); border-radius: 3px; margin-top: 0.5em; }"
            "QGroupBox::title { subcontrol-origin: margin; left: 7px; padding: 0 2px; }"));
        return box;
    }
    case ControlKind::Picture:
        return new QLabel(parent);
    case ControlKind::Custom:
        return new QWidget(parent);
    }
    // Reached only for a kind value outside the enum's named members.
    return new QWidget(parent);
}

QWidget* CDialogTemplate::Expect(int id, const QMetaObject* type) const
{
    QWidget* widget = Find(id);
    if (!widget)
        qFatal("%s: no control %d (wanted a %s)", m_context, id, type->className());
    // QMetaObject::cast gives null unless the widget's class inherits the requested one, so
    // Control<T>'s static_cast runs only on a matching widget.
    if (!type->cast(widget))
        qFatal("%s: control %d is a %s, not a %s", m_context, id, widget->metaObject()->className(),
               type->className());
    return widget;
}

void CDialogTemplate::Build(QDialog* dialog, const DialogTemplateDef& def, const Factory& factory)
{
    // Kept for Expect's messages; a null context becomes an empty string.
    m_context = def.context ? def.context : "";
    dialog->setFont(m_font);
    if (def.title)
        dialog->setWindowTitle(QCoreApplication::translate(def.context, def.title));

    std::vector<QWidget*> created;
    std::vector<QGroupBox*> frames;
    created.reserve(def.controls.size());
    for (const DialogControl& control : def.controls) {
        // A factory returning null falls back to the standard control, so it only needs to handle
        // the kinds it makes or replaces.
        QWidget* widget = factory ? factory(control, dialog) : nullptr;
        if (!widget)
            widget = Create(control, dialog, def.context);
        if (control.objectName)
            widget->setObjectName(QString::fromLatin1(control.objectName));
        widget->setGeometry(Geometry(control));
        widget->setEnabled(!(control.style & CS_DISABLED));
        if (control.style & CS_HIDDEN)
            widget->hide();
        // Controls with id -1 are not recorded. A repeated id replaces the earlier widget in
        // m_controls.
        if (control.id != -1) {
            widget->setProperty("controlId", control.id);
            m_controls.insert(control.id, widget);
        }
        if (auto* frame = qobject_cast<QGroupBox*>(widget))
            frames.push_back(frame);
        created.push_back(widget);
    }

    // A label names the input that follows it, for mnemonics and accessibility.
    for (size_t i = 0; i + 1 < created.size(); ++i) {
        // created and def.controls line up index for index, because each control adds exactly one
        // widget. Both tests are needed, since a factory may have replaced a label with another
        // class. A Label followed by an Edit gets a buddy; one followed by a CheckBox does not.
        auto* label = qobject_cast<QLabel*>(created[i]);
        if (!label || def.controls[i].kind != ControlKind::Label)
            continue;
        const ControlKind next = def.controls[i + 1].kind;
        if (next == ControlKind::Edit || next == ControlKind::PasswordEdit ||
            next == ControlKind::Custom)
            label->setBuddy(created[i + 1]);
    }

    // Frames are siblings of the controls drawn inside them, not their parents, so lowering keeps
    // those controls above the frame and clickable.
    for (QGroupBox* frame : frames)
        frame->lower();

    // The client size in dialog units, for example 173 x 56, is converted with the same units as
    // the controls.
    dialog->resize(m_units.ToPixels(QSize(def.cx, def.cy)));
}
