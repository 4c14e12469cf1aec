#pragma once

#include "controls/InputDialog.h"

#include <QString>

class CIpAddressEdit;

// Asks for an IPv4 address to block or unblock. OK returns the four fields as "a.b.c.d", and
// refuses while a field is empty: "10.0" must not become 10.0.0.0.
class CIpAddressDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CIpAddressDlg(QWidget* parent = nullptr);

    const QString& Address() const { return m_strAddress; }
    CIpAddressEdit* AddressEdit() const;

    void accept() override;

private:
    QString m_strAddress;
};
