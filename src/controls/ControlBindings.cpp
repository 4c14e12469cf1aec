/*
 * Connects widgets found by id to plain fields through each widget's Qt user property. Add checks
 * once, at bind time, that the property's type matches the field, with an int field needing a bool
 * property, and stores the widget, property and field pointer. Write and Read then only walk
 * m_links. Write turns an int into a bool on the way out, and Read gives it back as 1 or 0. A
 * control destroyed since binding is skipped, because the link holds a QPointer.
 */
#include "controls/ControlBindings.h"

#include "controls/DialogTemplate.h"

#include <type_traits>

namespace {

template <class T> using Pointee = std::remove_pointer_t<T>;

// The type a field shows as: an int is a flag, shown as a bool.
template <class T> using Shown = std::conditional_t<std::is_same_v<T, int>, bool, T>;

} // namespace

void CControlBindings::Add(const CDialogTemplate& controls, int id, Field field)
{
    QWidget* widget = controls.Control(id);
    // An int* field yields the bool meta type, so it binds only to a bool user property such as a
    // check box's checked state.
    const QMetaType type = std::visit(
        [](auto* p) { return QMetaType::fromType<Shown<Pointee<decltype(p)>>>(); }, field);
    const QMetaProperty property = widget->metaObject()->userProperty();
    if (!property.isValid() || property.metaType() != type || !property.isWritable())
        qFatal("%s: control %d is a %s, which cannot show a %s field", controls.Context(), id,
               widget->metaObject()->className(), type.name());
    m_links.push_back({widget, property, field});
}

void CControlBindings::Write() const
{
    for (const Link& link : m_links) {
        if (link.widget)
            std::visit(
                [&](auto* p) {
                    using T = Pointee<decltype(p)>;
                    link.property.write(link.widget, QVariant::fromValue(Shown<T>(*p)));
                },
                link.field);
    }
}

void CControlBindings::Read() const
{
    for (const Link& link : m_links) {
        if (!link.widget)
            continue;
        const QVariant value = link.property.read(link.widget);
        std::visit(
            [&](auto* p) {
                using T = Pointee<decltype(p)>;
                *p = T(value.value<Shown<T>>());
            },
            link.field);
    }
}
