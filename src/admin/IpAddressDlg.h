#pragma once

#include "controls/InputDialog.h"

#include <QString>

class CIpAddressEdit;

// Asks for an IPv4 address to block or unblock. OK returns the four fields as "a.b.c.d";
// an untouched control gives 0.0.0.0.
class CIpAddressDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CIpAddressDlg(QWidget* parent = nullptr);

    const QString& Address() const { return m_strAddress; }
    CIpAddressEdit* AddressEdit() const;

private:
    QString m_strAddress;
};
