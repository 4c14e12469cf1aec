#pragma once

#include "admin/InputDialog.h"

#include <QString>

class CIpAddressEdit;

// Asks for an IPv4 address to block or unblock. OK returns the four fields as "a.b.c.d";
// an untouched control gives 0.0.0.0.
class CIpAddressDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CIpAddressDlg(QWidget* parent = nullptr);

    void ReadControls() override;

    CIpAddressEdit* AddressEdit() const;

    QString m_strAddress;
};
