/*
 * Tests an account name for white space; when it finds some, has the dialog refuse the name with a
 * warning that returns focus to the given control.
 */
#include "admin/AccountNameCheck.h"

#include "controls/InputDialog.h"

#include <QCoreApplication>

#include <algorithm>

namespace AccountNameCheck {

bool HasWhiteSpace(const QString& strName)
{
    // QChar::isSpace also counts tabs, line breaks and other Unicode spaces, not only the blank.
    return std::any_of(strName.begin(), strName.end(), [](QChar ch) { return ch.isSpace(); });
}

bool Refuse(CInputDialog& dlg, const QString& strName, int focusId)
{
    if (!HasWhiteSpace(strName))
        return false;
    dlg.Refuse(QCoreApplication::translate("AccountNameCheck", "帳號名稱無效"),
               QCoreApplication::translate("AccountNameCheck", "帳號名稱不可包含空白字元。"),
               "accountNameBox", focusId);
    return true;
}

} // namespace AccountNameCheck
