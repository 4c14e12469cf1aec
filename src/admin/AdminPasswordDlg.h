#pragma once

#include "admin/InputDialog.h"

#include <QString>

// Asks for a new administrator password twice. OK is refused, with a message box, until both
// entries are equal, letter case included; two empty entries are equal.
class CAdminPasswordDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CAdminPasswordDlg(QWidget* parent = nullptr);

    void WriteControls() override;
    void ReadControls() override;
    void accept() override;

    QString m_strNewPassword;
    QString m_strConfirm;
};
