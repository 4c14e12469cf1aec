#pragma once

#include "admin/Account.h"

#include <QString>
#include <QStringList>

// The administration command lines, built from fixed texts and the values typed in the
// dialogs. Arguments are put in as typed (empty ones too); the server judges them. Lines are
// joined, never used as formats, so a '%' in an argument stays a '%'.
namespace AdminCommandLines {

inline const QString kListUsers = QStringLiteral("SITE LISTUSER");
inline const QString kListOnline = QStringLiteral("SITE WHO");
inline const QString kListIps = QStringLiteral("SITE LISTIP");

QString ChangePassword(const QString& strCurrent, const QString& strNew);
QString DeleteUser(const QString& strAccount);
QString DescribeUser(const QString& strAccount);
QString KickUser(const QString& strAccount);
QString AddIp(const QString& strAddress);
QString DeleteIp(const QString& strAddress);

// "SITE SETATTR name attribute true|false".
QString SetFlag(const QString& strAccount, const char* attribute, bool bValue);

// Always nine lines: ADDUSER, home (also when empty), then the permissions.
QStringList AddUser(const Account& account);
// Eight to ten lines: the password and the home folder only when they are filled in; the
// enabled state and every permission always.
QStringList EditUser(const Account& account);

} // namespace AdminCommandLines
