#pragma once

#include "admin/AdminTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CFtpClient;
class QWidget;

// The handlers of the eleven administration buttons, and the same commands for a named
// account or address (the tables' row actions). Each handler asks for its arguments in a
// modal dialog (when it has any), builds the complete command lines and sends each with
// SendRaw. Replies reach the log through the client's events; a table reply is also handed
// on whole (tableRead). A sequence stops early only where going on would change what the
// user did not ask to: an add the server refused, an account whose settings could not be
// read, or a line the client refuses to send. A cancelled dialog sends nothing.
//
//     CAdminCommands admin(m_ftp, this, [this] { return m_strPassword; },
//                          [this](const QString& text) { return EncodeTyped(text); });
//     connect(addButton, &QPushButton::clicked, &admin, &CAdminCommands::OnAddUser);
class CAdminCommands : public QObject
{
    Q_OBJECT

public:
    // The current administrator password, as last read from the connection panel.
    using PasswordSource = std::function<QString()>;
    // Typed text to the bytes of the wire, nothing when the session's encoding cannot hold
    // it (the encoder says so to the user); UTF-8 when none is given.
    using Encoder = std::function<std::optional<QByteArray>(const QString&)>;

    // The three live tables, each filled by one listing command.
    enum class Table
    {
        Sessions,   // SITE WHO
        Accounts,   // SITE LISTUSER
        BlockedIps, // SITE LISTIP
    };

    CAdminCommands(CFtpClient& ftp, QWidget* pDialogParent, PasswordSource currentPassword,
                   Encoder encode = {}, QObject* parent = nullptr);

    // The account the name dialog starts with (the row selected in a table), so that a
    // button acts on what is on the screen without retyping it.
    void SetAccountSuggestion(std::function<QString()> suggest)
    {
        m_suggestAccount = std::move(suggest);
    }

    // The listing command of a table: the reply's code (0 when none came, -1 when nothing
    // was sent). A reply that holds the table is handed on by tableRead first.
    int List(Table eTable);
    // Reads the account's settings from the server and opens the editor with them; sends
    // nothing when they cannot be read, and says why. True when the edit was sent.
    bool EditUser(const QString& strAccount);
    void DescribeUser(const QString& strAccount);
    // These ask first, naming what they act on (a kick only with bConfirm); true when the
    // user said yes and the commands went.
    bool KickUser(const QString& strAccount, bool bConfirm = false);
    bool DeleteUser(const QString& strAccount);
    bool DeleteIp(const QString& strAddress);
    // Blocks the address and ends the account's sessions, after one confirmation naming
    // both; the sessions are ended only when the block took.
    bool BlockAndKick(const QString& strAccount, const QString& strAddress);

Q_SIGNALS:
    void tableRead(CAdminCommands::Table eTable, const AdminTable& table);
    // The server took the new password of the logged-in account.
    void passwordChanged(const QString& strNewPassword);

public Q_SLOTS:
    void OnChangePassword(); // 1008, SITE PSWD
    void OnAddUser();        // 1022, SITE ADDUSER and eight SITE SETATTR
    void OnEditUser();       // 1012, eight to ten SITE SETATTR
    void OnDeleteUser();     // 1013, SITE DELUSER
    void OnListUsers();      // 1010, SITE LISTUSER
    void OnUserProperties(); // 1014, SITE DESCUSER
    void OnListOnline();     // 1024, SITE WHO
    void OnKickUser();       // 1025, SITE KICK
    void OnAddIp();          // 1027, SITE ADDIP
    void OnListIps();        // 1028, SITE LISTIP
    void OnDeleteIp();       // 1029, SITE DELIP

private:
    std::optional<QString> AskAccountName();
    bool Confirm(const QString& strText);
    std::optional<QString> AskIpAddress();
    std::optional<QByteArray> Encode(const QString& strLine) const;
    // The reply's code, 0 when there was none, -1 when the line could not be encoded.
    int Send(const QString& strLine);
    // With bFirstMustSucceed, the rest go only when the first line's reply is 2xx.
    void SendAll(const QStringList& lines, bool bFirstMustSucceed = false);

    CFtpClient& m_ftp;
    QWidget* m_pDialogParent;
    PasswordSource m_currentPassword;
    Encoder m_encode;
    std::function<QString()> m_suggestAccount;
};
