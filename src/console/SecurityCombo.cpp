#include "console/SecurityCombo.h"

CSecurityCombo::CSecurityCombo(QWidget* parent) : QComboBox(parent)
{
    // In the order of the stored numbers.
    addItem(tr("Require explicit FTP over TLS"));
    addItem(tr("Use explicit FTP over TLS if available"));
    addItem(tr("Only use plain FTP (insecure)"));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
}
