#include "console/SecurityCombo.h"

CSecurityCombo::CSecurityCombo(QWidget* parent) : QComboBox(parent)
{
    // In the order of the stored numbers. The short texts fit beside the buttons; the full
    // names, which the log's advice uses, show as tips.
    const struct
    {
        const char* text;
        const char* name;
    } kChoices[] = {
        {QT_TR_NOOP("要求 FTP over TLS"), QT_TR_NOOP("Require explicit FTP over TLS")},
        {QT_TR_NOOP("盡量使用 FTP over TLS"), QT_TR_NOOP("Use explicit FTP over TLS if available")},
        {QT_TR_NOOP("僅用一般 FTP（不安全）"), QT_TR_NOOP("Only use plain FTP (insecure)")},
    };
    for (const auto& choice : kChoices) {
        addItem(tr(choice.text));
        setItemData(count() - 1, tr(choice.name), Qt::ToolTipRole);
    }
    setToolTip(tr("連線安全性"));
    setAccessibleName(tr("連線安全性"));
}
