#pragma once

#include <QString>

// What the account editor collects and the account flows send. The defaults are those of a
// freshly opened editor: every text empty, only folder listing allowed.
struct UserAccountValues
{
    QString m_strAccount;
    QString m_strNewPassword;
    QString m_strHome;
    bool m_bDisabled = false;
    bool m_bChangePassword = false;
    bool m_bAllowUpload = false;
    bool m_bAllowDownload = false;
    bool m_bAllowDelete = false;
    bool m_bAllowRename = false;
    bool m_bAllowCreateDir = false;
    bool m_bAllowList = true;
};
