#pragma once

#include "admin/Account.h"
#include "controls/InputDialog.h"

// The account editor. Add mode offers anonymous access; edit mode offers disabling the
// account and notes that an empty password or root folder leaves it unchanged; it opens with
// the account's current settings and its name cannot be changed there. The password is
// masked, with a toggle beside it to show it. It takes the account to show and, after OK,
// gives the edited account back whole.
class CUserAccountDlg : public CInputDialog
{
    Q_OBJECT

public:
    enum class Mode
    {
        Add,
        Edit
    };

    // The "show password" toggle beside the password edit.
    static constexpr int kShowPasswordId = 1073;

    explicit CUserAccountDlg(Mode eMode, const Account& account = Account(),
                             QWidget* parent = nullptr);

    // The account as the controls held it when OK was pressed.
    const Account& EditedAccount() const { return m_account; }

    // Refuses an account name with white space.
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void OnAnonymous();
    void OnShowPassword(bool bShow);

    Account m_account;
    Mode m_eMode;
};
