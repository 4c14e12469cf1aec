#include "admin/AdminCommandLines.h"

namespace AdminCommandLines {

namespace {

QString WithArgument(const char* command, const QString& strArgument)
{
    return QLatin1String(command) + QLatin1Char(' ') + strArgument;
}

QString SetValue(const QString& strAccount, const char* attribute, const QString& strValue)
{
    return QLatin1String("SITE SETATTR ") + strAccount + QLatin1Char(' ') +
           QLatin1String(attribute) + QLatin1Char(' ') + strValue;
}

} // namespace

QString ChangePassword(const QString& strCurrent, const QString& strNew)
{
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

QStringList AddUser(const UserAccountValues& v)
{
    const QString& name = v.m_strAccount;
    return {
        QLatin1String("SITE ADDUSER ") + name + QLatin1Char(' ') + v.m_strNewPassword,
        SetValue(name, "home", v.m_strHome),
        SetFlag(name, "allow_download", v.m_bAllowDownload),
        SetFlag(name, "enable_pswd", v.m_bChangePassword),
        SetFlag(name, "allow_upload", v.m_bAllowUpload),
        SetFlag(name, "allow_delete", v.m_bAllowDelete),
        SetFlag(name, "allow_rename", v.m_bAllowRename),
        SetFlag(name, "allow_createdir", v.m_bAllowCreateDir),
        SetFlag(name, "allow_list", v.m_bAllowList),
    };
}

QStringList EditUser(const UserAccountValues& v)
{
    const QString& name = v.m_strAccount;
    QStringList lines;
    if (!v.m_strNewPassword.isEmpty())
        lines << SetValue(name, "password", v.m_strNewPassword);
    lines << SetFlag(name, "enable", !v.m_bDisabled);
    lines << SetFlag(name, "enable_pswd", v.m_bChangePassword);
    if (!v.m_strHome.isEmpty())
        lines << SetValue(name, "home", v.m_strHome);
    lines << SetFlag(name, "allow_download", v.m_bAllowDownload)
          << SetFlag(name, "allow_upload", v.m_bAllowUpload)
          << SetFlag(name, "allow_delete", v.m_bAllowDelete)
          << SetFlag(name, "allow_rename", v.m_bAllowRename)
          << SetFlag(name, "allow_createdir", v.m_bAllowCreateDir)
          << SetFlag(name, "allow_list", v.m_bAllowList);
    return lines;
}

} // namespace AdminCommandLines
