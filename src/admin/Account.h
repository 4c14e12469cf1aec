#pragma once

#include <QString>

// A server account as the editor collects it and the account command lines send it. The
// defaults are those of a freshly opened editor: every text empty, only folder listing
// allowed. When editing, an empty password or home means "leave it as it is".
struct Account
{
    QString name;
    QString password;
    QString home;
    bool disabled = false;
    bool changePassword = false; // the user may change their own password
    bool allowUpload = false;
    bool allowDownload = false;
    bool allowDelete = false;
    bool allowRename = false;
    bool allowCreateDir = false;
    bool allowList = true;

    bool operator==(const Account&) const = default;
};
