#pragma once

#include "controls/InputDialog.h"

#include <QString>

// Asks for an account name: for deleting an account, describing it and kicking its sessions.
// The text comes back exactly as typed, also when empty.
class CAccountNameDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CAccountNameDlg(const QString& strAccount = QString(), QWidget* parent = nullptr);

    const QString& AccountName() const { return m_strAccount; }

    // Refuses a name with white space.
    void accept() override;

private:
    QString m_strAccount;
};
