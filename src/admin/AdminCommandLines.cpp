/*
 * Assembles the administration command lines by concatenating a fixed command word and the typed
 * values with single spaces. AddUser and EditUser expand one Account into a list: AddUser's first
 * line creates the account, and every other line sets one attribute through SITE SETATTR, in a
 * fixed order.
 */
#include "admin/AdminCommandLines.h"

namespace AdminCommandLines {

namespace {

// "SITE KICK" with "bob" gives "SITE KICK bob". An empty argument leaves a trailing space.
QString WithArgument(const char* command, const QString& strArgument)
{
    return QLatin1String(command) + QLatin1Char(' ') + strArgument;
}

// Account "bob", attribute "home", value "/pub" gives "SITE SETATTR bob home /pub".
QString SetValue(const QString& strAccount, const char* attribute, const QString& strValue)
{
    return QLatin1String("SITE SETATTR ") + strAccount + QLatin1Char(' ') +
           QLatin1String(attribute) + QLatin1Char(' ') + strValue;
}

} // namespace

QString ChangePassword(const QString& strCurrent, const QString& strNew)
{
    // Both passwords share one line, the current one first.
    return QLatin1String("SITE PSWD ") + strCurrent + QLatin1Char(' ') + strNew;
}

QString DeleteUser(const QString& strAccount)
{
    return WithArgument("SITE DELUSER", strAccount);
}

QString DescribeUser(const QString& strAccount)
{
    return WithArgument("SITE DESCUSER", strAccount);
}

QString KickUser(const QString& strAccount)
{
    return WithArgument("SITE KICK", strAccount);
}

QString AddIp(const QString& strAddress)
{
    return WithArgument("SITE ADDIP", strAddress);
}

QString DeleteIp(const QString& strAddress)
{
    return WithArgument("SITE DELIP", strAddress);
}

QString SetFlag(const QString& strAccount, const char* attribute, bool bValue)
{
    return SetValue(strAccount, attribute,
                    bValue ? QStringLiteral("true") : QStringLiteral("false"));
}

// The ADDUSER line carries the password as its second argument. Only home and seven rights follow
// it; the disabled flag is not sent.
QStringList AddUser(const Account& account)
{
    const QString& name = account.name;
    return {
        QLatin1String("SITE ADDUSER ") + name + QLatin1Char(' ') + account.password,
        SetValue(name, "home", account.home),
        SetFlag(name, "allow_download", account.allowDownload),
        SetFlag(name, "enable_pswd", account.changePassword),
        SetFlag(name, "allow_upload", account.allowUpload),
        SetFlag(name, "allow_delete", account.allowDelete),
        SetFlag(name, "allow_rename", account.allowRename),
        SetFlag(name, "allow_createdir", account.allowCreateDir),
        SetFlag(name, "allow_list", account.allowList),
    };
}

QStringList EditUser(const Account& account)
{
    const QString& name = account.name;
    QStringList lines;
    // An empty password is skipped, so the edit leaves the server's password in place.
    if (!account.password.isEmpty())
        lines << SetValue(name, "password", account.password);
    // The disabled flag is negated for the server's enable attribute: disabled = true sends
    // "enable false".
    lines << SetFlag(name, "enable", !account.disabled);
    lines << SetFlag(name, "enable_pswd", account.changePassword);
    if (!account.home.isEmpty())
        lines << SetValue(name, "home", account.home);
    lines << SetFlag(name, "allow_download", account.allowDownload)
          << SetFlag(name, "allow_upload", account.allowUpload)
          << SetFlag(name, "allow_delete", account.allowDelete)
          << SetFlag(name, "allow_rename", account.allowRename)
          << SetFlag(name, "allow_createdir", account.allowCreateDir)
          << SetFlag(name, "allow_list", account.allowList);
    return lines;
}

} // namespace AdminCommandLines
