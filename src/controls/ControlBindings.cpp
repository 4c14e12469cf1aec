#include "controls/ControlBindings.h"

#include "controls/DialogTemplate.h"

QMetaProperty CControlBindings::UserProperty(const CDialogTemplate& controls, int id,
                                             QMetaType type)
{
    const QWidget* widget = controls.Control(id);
    const QMetaProperty property = widget->metaObject()->userProperty();
    if (!property.isValid() || property.metaType() != type || !property.isWritable())
        qFatal("%s: control %d is a %s, which cannot show a %s field", controls.Context(), id,
               widget->metaObject()->className(), type.name());
    return property;
}

void CControlBindings::Add(const CDialogTemplate& controls, int id, QString* field)
{
    m_links.push_back(
        {controls.Control(id), UserProperty(controls, id, QMetaType::fromType<QString>()), field});
}

void CControlBindings::Add(const CDialogTemplate& controls, int id, bool* field)
{
    m_links.push_back(
        {controls.Control(id), UserProperty(controls, id, QMetaType::fromType<bool>()), field});
}

void CControlBindings::Write() const
{
    for (const Bound& link : m_links) {
        if (!link.widget)
            continue;
        std::visit([&](auto* field) { link.property.write(link.widget, QVariant(*field)); },
                   link.field);
    }
}

void CControlBindings::Read() const
{
    for (const Bound& link : m_links) {
        if (!link.widget)
            continue;
        const QVariant value = link.property.read(link.widget);
        std::visit(
            [&](auto* field) { *field = value.value<std::remove_pointer_t<decltype(field)>>(); },
            link.field);
    }
}
