#pragma once

#include "controls/InputDialog.h"

#include <QString>

// Asks for a new administrator password twice. OK is refused, with a message box, until both
// entries are equal, letter case included; two empty entries are equal.
class CAdminPasswordDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CAdminPasswordDlg(QWidget* parent = nullptr);

    const QString& NewPassword() const { return m_strNewPassword; }

    void accept() override;

private:
    QString m_strNewPassword;
    QString m_strConfirm;
};
