#include "admin/AdminCommands.h"

#include "admin/AccountAttributes.h"
#include "admin/AccountNameDlg.h"
#include "admin/AdminCommandLines.h"
#include "admin/AdminPasswordDlg.h"
#include "admin/IpAddressDlg.h"
#include "admin/UserAccountDlg.h"
#include "engine/ServerText.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpText.h"

#include <QMessageBox>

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
    CAccountNameDlg dlg(m_suggestAccount ? m_suggestAccount() : QString(), m_pDialogParent);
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

bool CAdminCommands::Confirm(const QString& strText)
{
    return QMessageBox::question(m_pDialogParent, tr("請確認"), strText,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

void CAdminCommands::OnChangePassword()
{
    CAdminPasswordDlg dlg(m_pDialogParent);
    if (dlg.exec() != QDialog::Accepted)
        return;
    const QString current = m_currentPassword ? m_currentPassword() : QString();
    // Once the server has the new password, the old one fails every later login.
    if (Send(AdminCommandLines::ChangePassword(current, dlg.NewPassword())) / 100 == 2)
        Q_EMIT passwordChanged(dlg.NewPassword());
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
    if (const auto name = AskAccountName())
        EditUser(*name);
}

bool CAdminCommands::EditUser(const QString& strAccount)
{
    // The edit sends every right back, so the editor must open with the ones the account has:
    // opened with defaults, a right the administrator never touched would be taken away.
    const int nCode = Send(AdminCommandLines::DescribeUser(strAccount));
    if (nCode < 0)
        return false;
    std::optional<Account> account;
    if (nCode / 100 == 2) {
        if (const std::optional<AdminTable> table = AdminTable::Read(m_ftp.Reply()))
            account = AccountAttributes::Read(*table, strAccount);
    }
    if (!account) {
        // A command that never went out leaves an earlier reply behind.
        const QString reply = nCode ? ServerText::Decode(m_ftp.Reply()).trimmed() : QString();
        const QString reason =
            nCode / 100 == 2
                ? tr("伺服器沒有回報這個帳號的全部設定。")
                : (reply.isEmpty() ? tr("伺服器沒有回覆。") : tr("伺服器回覆：%1").arg(reply));
        QMessageBox::warning(
            m_pDialogParent, tr("使用者帳號"),
            tr("無法讀取帳號「%1」的設定，沒有送出任何修改。\n\n%2").arg(strAccount, reason));
        return false;
    }
    CUserAccountDlg dlg(CUserAccountDlg::Mode::Edit, *account, m_pDialogParent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    SendAll(AdminCommandLines::EditUser(dlg.EditedAccount()));
    return true;
}

void CAdminCommands::DescribeUser(const QString& strAccount)
{
    Send(AdminCommandLines::DescribeUser(strAccount));
}

bool CAdminCommands::KickUser(const QString& strAccount, bool bConfirm)
{
    if (bConfirm && !Confirm(tr("要中斷帳號「%1」的所有連線嗎？").arg(strAccount)))
        return false;
    Send(AdminCommandLines::KickUser(strAccount));
    return true;
}

bool CAdminCommands::DeleteUser(const QString& strAccount)
{
    if (!Confirm(tr("要刪除帳號「%1」嗎？").arg(strAccount)))
        return false;
    Send(AdminCommandLines::DeleteUser(strAccount));
    return true;
}

bool CAdminCommands::DeleteIp(const QString& strAddress)
{
    if (!Confirm(tr("要解除封鎖 IP 位址 %1 嗎？").arg(strAddress)))
        return false;
    Send(AdminCommandLines::DeleteIp(strAddress));
    return true;
}

bool CAdminCommands::BlockAndKick(const QString& strAccount, const QString& strAddress)
{
    if (!Confirm(
            tr("要封鎖 IP 位址 %1，並中斷帳號「%2」的所有連線嗎？").arg(strAddress, strAccount)))
        return false;
    // A block the server refused (say, the administrator's own address) leaves the sessions.
    if (Send(AdminCommandLines::AddIp(strAddress)) / 100 == 2)
        Send(AdminCommandLines::KickUser(strAccount));
    return true;
}

int CAdminCommands::List(Table eTable)
{
    static const QString* const kLines[] = {&AdminCommandLines::kListOnline,
                                            &AdminCommandLines::kListUsers,
                                            &AdminCommandLines::kListIps};
    const int nCode = Send(*kLines[int(eTable)]);
    if (nCode / 100 != 2)
        return nCode;
    // The address list is one column, without a tab anywhere.
    if (const std::optional<AdminTable> table =
            AdminTable::Read(m_ftp.Reply(), eTable == Table::BlockedIps))
        Q_EMIT tableRead(eTable, *table);
    return nCode;
}

void CAdminCommands::OnDeleteUser()
{
    if (const auto name = AskAccountName())
        Send(AdminCommandLines::DeleteUser(*name));
}

void CAdminCommands::OnListUsers()
{
    List(Table::Accounts);
}

void CAdminCommands::OnUserProperties()
{
    if (const auto name = AskAccountName())
        Send(AdminCommandLines::DescribeUser(*name));
}

void CAdminCommands::OnListOnline()
{
    List(Table::Sessions);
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
    List(Table::BlockedIps);
}

void CAdminCommands::OnDeleteIp()
{
    if (const auto address = AskIpAddress())
        Send(AdminCommandLines::DeleteIp(*address));
}
