#pragma once

#include "admin/InputDialog.h"
#include "admin/UserAccountValues.h"

// The account editor. Add mode offers anonymous access; edit mode offers disabling the
// account and notes that an empty password or root folder leaves it unchanged. It always
// opens with the defaults, never with the account's current settings. The password is
// masked, with a toggle beside it to show it.
class CUserAccountDlg : public CInputDialog, public UserAccountValues
{
    Q_OBJECT

public:
    // The "show password" toggle beside the password edit.
    static constexpr int kShowPasswordId = 1073;

    explicit CUserAccountDlg(QWidget* parent = nullptr);

    void WriteControls() override;
    void ReadControls() override;
    // Refuses an account name with white space.
    void accept() override;

    UserAccountValues Values() const { return *this; }

    bool m_bAnonymous = false;
    bool m_bAddMode = false; // set before the dialog shows

public Q_SLOTS:
    void OnAnonymous();

protected:
    void OnInitDialog() override;

private:
    void OnShowPassword(bool bShow);
};
