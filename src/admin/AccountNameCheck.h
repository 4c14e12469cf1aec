#pragma once

#include <QString>

class CInputDialog;

// The dialogs that take an account name refuse one with white space: it would reach the
// server as two arguments, the name and the start of the next one.
namespace AccountNameCheck {

bool HasWhiteSpace(const QString& strName);
// For such a name: says so in a warning box over the dialog and puts the focus back on the
// edit; true when it refused.
bool Refuse(CInputDialog& dlg, const QString& strName, int focusId);

} // namespace AccountNameCheck
