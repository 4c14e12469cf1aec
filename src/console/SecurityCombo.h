#pragma once

#include <QComboBox>

// The connection security choice: its index is the stored number (CSecuritySettings).
class CSecurityCombo : public QComboBox
{
    Q_OBJECT

public:
    explicit CSecurityCombo(QWidget* parent = nullptr);
};
