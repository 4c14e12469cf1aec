#pragma once

#include "admin/InputDialog.h"

#include <QString>

// Asks for an account name: for deleting an account, describing it and kicking its sessions.
// The text comes back exactly as typed, also when empty.
class CAccountNameDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CAccountNameDlg(QWidget* parent = nullptr);

    void WriteControls() override;
    void ReadControls() override;
    // Refuses a name with white space.
    void accept() override;

    QString m_strAccount;
};
