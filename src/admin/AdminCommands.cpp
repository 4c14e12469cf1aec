#include "admin/AdminCommands.h"

#include "admin/AccountNameDlg.h"
#include "admin/AdminCommandLines.h"
#include "admin/AdminPasswordDlg.h"
#include "admin/IpAddressDlg.h"
#include "admin/UserAccountDlg.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpText.h"

CAdminCommands::CAdminCommands(CFtpClient& ftp, QWidget* pDialogParent,
                               PasswordSource currentPassword, Encoder encode, QObject* parent)
    : QObject(parent), m_ftp(ftp), m_pDialogParent(pDialogParent),
      m_currentPassword(std::move(currentPassword)), m_encode(std::move(encode))
{
}

std::optional<QByteArray> CAdminCommands::Encode(const QString& strLine) const
{
    if (m_encode)
        return m_encode(strLine);
    return strLine.toUtf8();
}

int CAdminCommands::Send(const QString& strLine)
{
    const std::optional<QByteArray> line = Encode(strLine);
    if (!line)
        return -1;
    // A line holding CR, LF or NUL is refused by the client, which logs the refusal.
    return m_ftp.SendRaw(*line);
}

void CAdminCommands::SendAll(const QStringList& lines, bool bFirstMustSucceed)
{
    // A typed line break in one field must not leave the account half changed: the client
    // refuses and logs the first such line, and none of the others is sent.
    // Each line is encoded again when it is sent: the session's encoding can change with the
    // replies to the lines before it.
    // Text that the session's encoding cannot hold is refused the same way, before anything
    // goes out.
    for (const QString& line : lines) {
        const std::optional<QByteArray> bytes = Encode(line);
        if (!bytes)
            return;
        if (!FtpText::IsSendableCommand(*bytes)) {
            m_ftp.SendRaw(*bytes);
            return;
        }
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int nCode = Send(lines[i]);
        if (nCode < 0 || (i == 0 && bFirstMustSucceed && nCode / 100 != 2))
            return;
    }
}

std::optional<QString> CAdminCommands::AskAccountName()
{
    CAccountNameDlg dlg(QString(), m_pDialogParent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.AccountName();
}

std::optional<QString> CAdminCommands::AskIpAddress()
{
    CIpAddressDlg dlg(m_pDialogParent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.Address();
}

void CAdminCommands::OnChangePassword()
{
    CAdminPasswordDlg dlg(m_pDialogParent);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString current = m_currentPassword ? m_currentPassword() : QString();
    Send(AdminCommandLines::ChangePassword(current, dlg.NewPassword()));
}

void CAdminCommands::OnAddUser()
{
    CUserAccountDlg dlg(CUserAccountDlg::Mode::Add, Account(), m_pDialogParent);
    // The attribute lines of an add that the server refused, say for a name that is taken,
    // would rewrite that other account, password included.
    if (dlg.exec() == QDialog::Accepted)
        SendAll(AdminCommandLines::AddUser(dlg.EditedAccount()), true);
}

void CAdminCommands::OnEditUser()
{
    // The editor opens with the defaults, not with the account's settings on the server.
    CUserAccountDlg dlg(CUserAccountDlg::Mode::Edit, Account(), m_pDialogParent);
    if (dlg.exec() == QDialog::Accepted)
        SendAll(AdminCommandLines::EditUser(dlg.EditedAccount()));
}

void CAdminCommands::OnDeleteUser()
{
    if (const auto name = AskAccountName())
        Send(AdminCommandLines::DeleteUser(*name));
}

void CAdminCommands::OnListUsers()
{
    Send(AdminCommandLines::kListUsers);
}

void CAdminCommands::OnUserProperties()
{
    if (const auto name = AskAccountName())
        Send(AdminCommandLines::DescribeUser(*name));
}

void CAdminCommands::OnListOnline()
{
    Send(AdminCommandLines::kListOnline);
}

void CAdminCommands::OnKickUser()
{
    if (const auto name = AskAccountName())
        Send(AdminCommandLines::KickUser(*name));
}

void CAdminCommands::OnAddIp()
{
    if (const auto address = AskIpAddress())
        Send(AdminCommandLines::AddIp(*address));
}

void CAdminCommands::OnListIps()
{
    Send(AdminCommandLines::kListIps);
}

void CAdminCommands::OnDeleteIp()
{
    if (const auto address = AskIpAddress())
        Send(AdminCommandLines::DeleteIp(*address));
}
