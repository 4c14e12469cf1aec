#pragma once

#include "ScriptedFtpServer.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/LogModel.h"
#include "controls/ColorListBox.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// A main window on screen with a scripted server behind it.
struct ConsoleFixture
{
    ScriptedFtpServer server; // declared first: outlives the window and its client
    std::unique_ptr<CConsoleDlg> dlg;

    static inline const QByteArray kListing = "drwxr-xr-x 2 root root 4096 Dec 12 23:27 pub\r\n"
                                              "-rw-r--r-- 1 root root 1536 Dec 12 23:27 a.txt\r\n";

    ConsoleFixture()
    {
        CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
        dlg = std::make_unique<CConsoleDlg>();
        dlg->Ftp().SetTimeout(3000);
        dlg->show();
    }

    // Greeting, login, SYST, FEAT, PWD and the first listing in /home/admin.
    void ScriptConnect(const QByteArray& user = "admin", const QByteArray& password = "secret",
                       bool passive = true)
    {
        ScriptLogin(user, password);
        ScriptShow("/home/admin", kListing, passive);
        ScriptProbe();
    }

    // The read-only command after a login that tells whether the server administers.
    void ScriptProbe(const QByteArray& reply = "200 No address is blocked.")
    {
        server.expect("SITE LISTIP").reply(reply);
    }

    // Greeting, login, SYST and FEAT: a session that goes into a folder it knows next.
    static void ScriptGreeting(ScriptedFtpServer& server, const QByteArray& user = "admin",
                               const QByteArray& password = "secret")
    {
        server.reply("220 Ready")
            .expect("USER " + user)
            .reply("331 Password required")
            .expect("PASS " + password)
            .reply("230 Logged in")
            .expect("SYST")
            .reply("215 UNIX Type: L8")
            .expect("FEAT")
            .reply("211 No features");
    }

    // Greeting, login, SYST, FEAT and a PWD that names the folder.
    void ScriptLogin(const QByteArray& user = "admin", const QByteArray& password = "secret",
                     const QByteArray& pwd = "/home/admin")
    {
        ScriptGreeting(server, user, password);
        server.expect("PWD").reply("257 \"" + pwd + "\" is the current directory");
    }

    // A successful CWD with the exact argument, then the listing of that folder.
    void ScriptShow(const QByteArray& cwd, const QByteArray& listing, bool passive = true)
    {
        server.expect("CWD " + cwd).reply("250 ok");
        ScriptList(listing, passive);
    }

    void ScriptList(const QByteArray& listing, bool passive = true)
    {
        server.expect("TYPE A").reply("200 ok");
        if (passive) {
            server.expect("PASV").replyPasv().expect("LIST").reply("150 ok").acceptData();
        } else {
            server.expectAny().reply("200 ok").expect("LIST").reply("150 ok").connectData();
        }
        server.sendData(listing).closeData().reply("226 done");
    }

    void Type(int id, const QString& text) { dlg->Control<QLineEdit>(id)->setText(text); }

    bool Connect(const QString& user = "admin", const QString& password = "secret",
                 bool passive = true)
    {
        if (!server.start())
            return false;
        Type(IDC_HOST, QStringLiteral("127.0.0.1:%1").arg(server.port()));
        Type(IDC_USER_NAME, user);
        Type(IDC_PASSWORD, password);
        dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(passive);
        dlg->Control<QPushButton>(IDC_CONNECT)->click();
        return dlg->Ftp().IsLoggedIn();
    }

    // Types a command line and presses Enter in it.
    void Enter(const QString& command)
    {
        auto* edit = dlg->Control<QLineEdit>(IDC_COMMAND);
        edit->setFocus();
        edit->setText(command);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The log as the window shows it: the lines of its model, and the list's current row.
    const CLogModel* Log() const { return dlg->LogModel(); }
    int LogCount() const { return Log()->rowCount(); }
    QString LogLine(int row) const { return Log()->index(row).data().toString(); }
    QColor LogColor(int row) const
    {
        return Log()->index(row).data(Qt::ForegroundRole).value<QColor>();
    }
    // The newest line is in sight and, unless the user picked lines, nothing is selected.
    bool NewestShown() const
    {
        const CColorListBox* list = dlg->LogList();
        const QModelIndex newest = Log()->index(LogCount() - 1);
        const QRect line = list->visualRect(newest);
        return newest.isValid() && !list->selectionModel()->hasSelection() && line.top() >= 0 &&
               line.bottom() <= list->viewport()->height();
    }
    QString LastLine() const { return LogCount() ? LogLine(LogCount() - 1) : QString(); }

    // Log lines without their time stamps.
    QStringList texts() const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QStringList lines;
        for (int i = 0; i < LogCount(); ++i)
            lines << LogLine(i).remove(stamp);
        return lines;
    }
    QColor ColorOf(const QString& text) const
    {
        const int index = int(texts().indexOf(text));
        return index < 0 ? QColor() : LogColor(index);
    }

    QMap<int, bool> Enabled() const
    {
        QMap<int, bool> map;
        for (int id : {IDC_CONNECT,      IDC_DISCONNECT,  IDC_REFRESH,         IDC_NEW_FOLDER,
                       IDC_DELETE_ENTRY, IDC_FOLDER_LIST, IDC_UPLOAD,          IDC_DOWNLOAD,
                       IDC_COMMAND,      IDC_SEND,        IDC_CHANGE_PASSWORD, IDC_ADD_USER,
                       IDC_DELETE_USER,  IDC_EDIT_USER,   IDC_USER_PROPERTIES, IDC_LIST_USERS,
                       IDC_LIST_ONLINE,  IDC_KICK_USER,   IDC_ADD_IP,          IDC_DELETE_IP,
                       IDC_LIST_IPS,     IDC_HOST,        IDC_USER_NAME,       IDC_PASSWORD,
                       IDC_PASSIVE,      IDC_LOG})
            map.insert(id, dlg->Control(id)->isEnabled());
        return map;
    }

    // Start: only the connection fields, the connect button, the folder list and the log.
    static QMap<int, bool> StartState()
    {
        QMap<int, bool> map = ConnectedState();
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = !it.value();
        for (int id :
             {IDC_HOST, IDC_USER_NAME, IDC_PASSWORD, IDC_PASSIVE, IDC_LOG, IDC_FOLDER_LIST})
            map[id] = true;
        return map;
    }
    static QMap<int, bool> ConnectedState()
    {
        QMap<int, bool> map;
        for (int id : {IDC_DISCONNECT,  IDC_REFRESH,         IDC_NEW_FOLDER, IDC_DELETE_ENTRY,
                       IDC_FOLDER_LIST, IDC_UPLOAD,          IDC_DOWNLOAD,   IDC_COMMAND,
                       IDC_SEND,        IDC_CHANGE_PASSWORD, IDC_ADD_USER,   IDC_DELETE_USER,
                       IDC_EDIT_USER,   IDC_USER_PROPERTIES, IDC_LIST_USERS, IDC_LIST_ONLINE,
                       IDC_KICK_USER,   IDC_ADD_IP,          IDC_DELETE_IP,  IDC_LIST_IPS,
                       IDC_HOST,        IDC_USER_NAME,       IDC_PASSWORD,   IDC_PASSIVE,
                       IDC_LOG})
            map.insert(id, true);
        map.insert(IDC_CONNECT, false);
        return map;
    }
};
