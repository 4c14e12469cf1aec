// The live administration tables in the main window against the demo server, in UTF-8 and
// Big5: sessions from three clients, one of them blocked and ended in one step from its row;
// an address unblocked from its row; the selection kept across a refresh; automatic refresh
// that keeps the log as it was. And a server that does not administer (plain pyftpdlib): the
// administration controls are off, with their reason, while browsing and transfers go on.
#include "DemoServer.h"
#include "DialogAnswers.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "PyFtpServer.h"
#include "TestFiles.h"
#include "TransferAnswers.h"
#include "admin/AdminTablePage.h"
#include "admin/AdminTables.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/LogModel.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUuid>

#include <memory>

using Table = CAdminTables::Table;

// Drives a CConsoleDlg logged in as admin against a CDemoServer and works its sessions, accounts
// and blocked-address pages through buttons, context menus, keys and double-clicks. Each check
// looks at the table rows, the commands echoed in the log, or both. init clears QSettings and
// picks a fresh admin password, and Start must run before any page is touched because Page reaches
// through m_pDlg. RawClient logs in from a chosen 127.0.0.x source, so each session gets its own
// address in the tables. One test swaps in a CPyFtpServer to show that the administration controls
// are disabled while browsing and downloads keep working.
class TestAdminTablesDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void blockAndKickFromTheSessions_data();
    void blockAndKickFromTheSessions();
    void accountRows_data();
    void accountRows();
    void keysActOnRows();
    void autoRefreshLeavesTheLog();
    void serverWithoutAdministration();

private:
    // Starts the demo server in the given encoding, saves plain security, opens the dialog and
    // logs in as admin in passive mode. Returns false if the server fails to start, otherwise
    // whether the dialog reports a login right after the connect click.
    bool Start(const QString& encoding);
    // Returns the log lines from index mark to the end with their time stamps removed. mark is
    // usually the row count read just before an action, so the result holds only what that action
    // logged.
    QStringList LogSince(int mark) const;
    CAdminTablePage* Page(Table eTable) const { return m_pDlg->AdminTables()->Page(eTable); }
    int RowOf(Table eTable, const QString& field) const;
    // Right-clicks the row and picks the named action from the menu.
    void FromMenu(Table eTable, int row, const char* action);

    // Renewed for every test by init, then given both to the server and to the dialog's password
    // box.
    QString m_strPassword;
    std::unique_ptr<CDemoServer> m_pServer;
    // cleanup destroys the dialog before the server, so the dialog is gone before its server
    // stops.
    std::unique_ptr<CConsoleDlg> m_pDlg;
};

namespace {

QString NewPassword(const char* prefix)
{
    // The prefix plus the first 12 characters of a brace-less UUID, so no password is shared
    // between tests or runs.
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// A client from one loopback address, logged in by hand so that its source can be chosen.
struct RawClient
{
    QTcpSocket socket;

    // Waits up to 5 seconds for each arrival until a whole line is buffered. Returns an empty
    // array on timeout, otherwise the first line without its line ending; later lines of a
    // multi-line reply stay in the buffer.
    QByteArray ReadReply()
    {
        while (!socket.canReadLine()) {
            if (!socket.waitForReadyRead(5000))
                return {};
        }
        return socket.readLine().trimmed();
    }

    // The greeting's first line, or the reply to PASS.
    QByteArray Login(const QString& source, quint16 port, const QByteArray& user,
                     const QByteArray& password)
    {
        // Binding before connecting makes the server see this exact source address, which the
        // sessions and blocked tables then show.
        if (!socket.bind(QHostAddress(source)))
            return "cannot bind";
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!socket.waitForConnected(5000))
            return "cannot connect";
        const QByteArray greeting = ReadReply();
        // A non-220 greeting, such as a refusal, is handed back as is so the caller can compare
        // its code.
        if (!greeting.startsWith("220"))
            return greeting;
        socket.write("USER " + user + "\r\n");
        // The reply to USER is read and dropped so that the next read gets the reply to PASS.
        ReadReply();
        socket.write("PASS " + password + "\r\n");
        return ReadReply();
    }

    // Closed by the server (after its goodbye, if any).
    bool Ended()
    {
        // Drains whatever arrives until the server closes the socket. Returns false only when 5
        // seconds pass with no data and the socket is still connected.
        while (socket.state() == QAbstractSocket::ConnectedState) {
            if (!socket.waitForReadyRead(5000) && socket.state() == QAbstractSocket::ConnectedState)
                return false;
            socket.readAll();
        }
        return true;
    }
};

// Answers the next question box with Yes, keeping its text.
std::unique_ptr<ModalAnswer> AnswerYes(QString& text)
{
    // text is captured by reference, so the caller's string must outlive the answer. It is filled
    // before Yes is clicked.
    return answerModal<QMessageBox>([&text](QMessageBox& box) {
        text = box.text();
        box.button(QMessageBox::Yes)->click();
    });
}

} // namespace

void TestAdminTablesDemo::initTestCase()
{
    CConsoleApp::Configure();
}

void TestAdminTablesDemo::init()
{
    // Every test starts with no saved settings from the one before.
    QSettings().clear();
    m_strPassword = NewPassword("Adm-");
}

void TestAdminTablesDemo::cleanup()
{
    m_pDlg.reset();
    m_pServer.reset();
}

bool TestAdminTablesDemo::Start(const QString& encoding)
{
    m_pServer = std::make_unique<CDemoServer>();
    m_pServer->SetEncoding(encoding);
    QString error;
    if (!m_pServer->Start(m_strPassword, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    m_pDlg = std::make_unique<CConsoleDlg>();
    m_pDlg->Ftp().SetTimeout(10000);
    m_pDlg->show();
    m_pDlg->Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(m_pServer->Host()).arg(m_pServer->Port()));
    m_pDlg->Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    m_pDlg->Control<QLineEdit>(IDC_PASSWORD)->setText(m_strPassword);
    m_pDlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    m_pDlg->Control<QPushButton>(IDC_CONNECT)->click();
    // Checked straight after the click, so the connect must finish before click returns.
    return m_pDlg->Ftp().IsLoggedIn();
}

QStringList TestAdminTablesDemo::LogSince(int mark) const
{
    // Matches a leading "[hh:mm:ss] " stamp, so lines can be compared with the exact command text.
    static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
    QStringList lines;
    for (int i = mark; i < m_pDlg->LogModel()->rowCount(); ++i)
        lines << m_pDlg->LogModel()->index(i).data().toString().remove(stamp);
    return lines;
}

int TestAdminTablesDemo::RowOf(Table eTable, const QString& field) const
{
    const QList<QStringList>& rows = Page(eTable)->Table().rows;
    for (int i = 0; i < rows.size(); ++i) {
        for (const QString& f : rows[i]) {
            if (f == field || f.startsWith(field + QLatin1Char(':')))
                return i;
        }
    }
    return -1;
}

void TestAdminTablesDemo::FromMenu(Table eTable, int row, const char* action)
{
    CAdminTablePage* page = Page(eTable);
    page->SelectRow(row);
    QTreeView* view = page->View();
    // The menu opens at the centre of the selected row's rectangle, as a right-click on that row
    // would.
    const QRect rect = view->visualRect(view->currentIndex());
    bool bPicked = false;
    // Fires after the menu is up. It clicks the enabled action whose objectName matches, or closes
    // the menu. bPicked is read once the emit returns, so the menu must run its own loop during
    // the emit for this timer to fire inside it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // A failed QVERIFY here only returns from the lambda.
        QVERIFY(menu);
        for (QAction* item : menu->actions()) {
            if (item->objectName() == QLatin1String(action) && item->isEnabled()) {
                bPicked = true;
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
                return;
            }
        }
        menu->close();
    });
    // Emitting the signal directly skips the mouse, while keeping the same handler a right-click
    // would reach.
    Q_EMIT view->customContextMenuRequested(rect.center());
    QVERIFY2(bPicked, action);
}

void TestAdminTablesDemo::blockAndKickFromTheSessions_data()
{
    QTest::addColumn<QString>("encoding");
    // Each data row runs the test once with the server in that encoding, UTF-8 and then cp950.
    QTest::newRow("utf-8") << "utf-8";
    QTest::newRow("cp950") << "cp950";
}

void TestAdminTablesDemo::blockAndKickFromTheSessions()
{
    QFETCH(QString, encoding);
    QVERIFY(Start(encoding));
    const QString carolPassword = NewPassword("Carol-");
    const QString davePassword = NewPassword("Dave-");
    {
        // The answer fills the account dialog that the add button opens, and answered() shows the
        // dialog really came up.
        auto add = answerModal<QDialog>(fillAccount("carol", carolPassword, "", {}));
        m_pDlg->Control<QPushButton>(IDC_ADD_USER)->click();
        QVERIFY(add->answered());
        add = answerModal<QDialog>(fillAccount("dave", davePassword, "", {}));
        m_pDlg->Control<QPushButton>(IDC_ADD_USER)->click();
        QVERIFY(add->answered());
    }
    // Three clients, each from its own address.
    RawClient carol, dave1, dave2;
    QCOMPARE(carol.Login("127.0.0.2", m_pServer->Port(), "carol", carolPassword.toUtf8()).left(3),
             QByteArray("230"));
    QCOMPARE(dave1.Login("127.0.0.3", m_pServer->Port(), "dave", davePassword.toUtf8()).left(3),
             QByteArray("230"));
    QCOMPARE(dave2.Login("127.0.0.4", m_pServer->Port(), "dave", davePassword.toUtf8()).left(3),
             QByteArray("230"));

    // The view button fills the sessions table and shows it.
    auto* tabs = m_pDlg->Control<QTabWidget>(IDC_LOG);
    m_pDlg->Control<QPushButton>(IDC_LIST_ONLINE)->click();
    QCOMPARE(tabs->currentWidget(), Page(Table::Sessions));
    // Three raw clients plus the console's own admin session.
    QCOMPARE(Page(Table::Sessions)->Table().rows.size(), 4); // with the console's own
    const int carolRow = RowOf(Table::Sessions, "127.0.0.2");
    QVERIFY(carolRow >= 0);
    QVERIFY(Page(Table::Sessions)->Table().rows[carolRow].contains("carol"));

    // The selection stays on its row across a refresh, though the rows move.
    Page(Table::Sessions)->SelectRow(RowOf(Table::Sessions, "127.0.0.4"));
    // Sorting on column 2, which holds address:port, moves the rows before the refresh.
    Page(Table::Sessions)->View()->sortByColumn(2, Qt::DescendingOrder);
    Page(Table::Sessions)->RefreshButton()->click();
    QCOMPARE(Page(Table::Sessions)->SelectedRow().value(2).section(':', 0, 0),
             QStringLiteral("127.0.0.4"));

    // Block carol's address and end her sessions in one step, after one question naming both.
    const int mark = m_pDlg->LogModel()->rowCount();
    QString asked;
    const auto yes = AnswerYes(asked);
    FromMenu(Table::Sessions, RowOf(Table::Sessions, "127.0.0.2"), "blockAndKickAction");
    QVERIFY(yes->answered());
    QVERIFY2(asked.contains("127.0.0.2") && asked.contains("carol"), qPrintable(asked));
    // A colon would mean the port went into the question along with the address.
    QVERIFY2(!asked.contains(':'), qPrintable(asked)); // the address goes without its port
    const QStringList log = LogSince(mark);
    const QStringList sent = log.filter(QRegularExpression("^SITE (ADDIP|KICK)"));
    // Exactly these two SITE commands, with the block before the kick.
    QCOMPARE(sent, (QStringList{"SITE ADDIP 127.0.0.2", "SITE KICK carol"}));
    QVERIFY(carol.Ended());
    RawClient again;
    // The blocked source is refused with 421, either in the greeting or in the reply to PASS.
    QCOMPARE(again.Login("127.0.0.2", m_pServer->Port(), "carol", carolPassword.toUtf8()).left(3),
             QByteArray("421"));
    // Both tables show the change; dave's sessions go on.
    // The server may list the ended session once more while it closes.
    const auto gone = [this] {
        // Returns true once the row is gone. Otherwise it refreshes and returns false, so each
        // poll of QTRY sees a freshly read table.
        if (RowOf(Table::Sessions, "127.0.0.2") < 0)
            return true;
        Page(Table::Sessions)->RefreshButton()->click();
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(gone(), 5000);
    QVERIFY(RowOf(Table::Sessions, "127.0.0.3") >= 0 && RowOf(Table::Sessions, "127.0.0.4") >= 0);
    // The blocked table already shows the address without its own refresh.
    QVERIFY(RowOf(Table::BlockedIps, "127.0.0.2") >= 0);

    // Unblock it from its row: Delete on the blocked addresses.
    tabs->setCurrentWidget(Page(Table::BlockedIps));
    Page(Table::BlockedIps)->SelectRow(RowOf(Table::BlockedIps, "127.0.0.2"));
    QString unblockAsked;
    const auto yesAgain = AnswerYes(unblockAsked);
    FromMenu(Table::BlockedIps, RowOf(Table::BlockedIps, "127.0.0.2"), "unblockAction");
    QVERIFY(yesAgain->answered());
    QVERIFY2(unblockAsked.contains("127.0.0.2"), qPrintable(unblockAsked));
    // The row leaves the table as soon as the unblock is confirmed.
    QCOMPARE(RowOf(Table::BlockedIps, "127.0.0.2"), -1);
    RawClient back;
    // Unblocked, the same source logs in again with 230.
    QCOMPARE(back.Login("127.0.0.2", m_pServer->Port(), "carol", carolPassword.toUtf8()).left(3),
             QByteArray("230"));
}

void TestAdminTablesDemo::accountRows_data()
{
    // Same two encodings as the sessions test.
    blockAndKickFromTheSessions_data();
}

void TestAdminTablesDemo::accountRows()
{
    QFETCH(QString, encoding);
    QVERIFY(Start(encoding));
    {
        auto add =
            answerModal<QDialog>(fillAccount("erin", NewPassword("Erin-"), "", {IDC_ALLOW_UPLOAD}));
        m_pDlg->Control<QPushButton>(IDC_ADD_USER)->click();
        QVERIFY(add->answered());
    }
    m_pDlg->Control<QPushButton>(IDC_LIST_USERS)->click();
    auto* tabs = m_pDlg->Control<QTabWidget>(IDC_LOG);
    // The list button both fills the accounts page and brings it to the front.
    QCOMPARE(tabs->currentWidget(), Page(Table::Accounts));
    const int erin = RowOf(Table::Accounts, "erin");
    QVERIFY(erin >= 0);

    // A double-click edits: the editor shows erin's rights as the server has them.
    Page(Table::Accounts)->SelectRow(erin);
    bool bUpload = false;
    auto edit = answerModal<QDialog>([&](QDialog& dlg) {
        auto* editor = qobject_cast<CUserAccountDlg*>(&dlg);
        QVERIFY(editor);
        // The upload checkbox is read before reject, and reject leaves the account unchanged.
        bUpload = editor->Control<QCheckBox>(IDC_ALLOW_UPLOAD)->isChecked();
        QCOMPARE(editor->Control<QLineEdit>(IDC_ACCOUNT)->text(), QStringLiteral("erin"));
        dlg.reject();
    });
    QTreeView* view = Page(Table::Accounts)->View();
    // The view takes a double-click only on the row the button went down on.
    const QPoint at = view->visualRect(view->currentIndex()).center();
    // The first click puts the button press on the row, so the double-click that follows opens it.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(edit->answered());
    QVERIFY(bUpload);

    // Delete, after a question naming it.
    const int mark = m_pDlg->LogModel()->rowCount();
    QString asked;
    const auto yes = AnswerYes(asked);
    FromMenu(Table::Accounts, RowOf(Table::Accounts, "erin"), "deleteUserAction");
    QVERIFY(yes->answered());
    QVERIFY2(asked.contains("erin"), qPrintable(asked));
    // LogSince strips the stamp, so the command line must match exactly.
    QVERIFY(LogSince(mark).contains("SITE DELUSER erin"));
    QCOMPARE(RowOf(Table::Accounts, "erin"), -1);

    // Saying no sends nothing.
    const int before = m_pDlg->LogModel()->rowCount();
    auto no =
        answerModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    // Answering No on the admin row must add no log line at all, neither a command nor a reply.
    FromMenu(Table::Accounts, RowOf(Table::Accounts, "admin"), "deleteUserAction");
    QVERIFY(no->answered());
    QCOMPARE(m_pDlg->LogModel()->rowCount(), before);
}

// Key clicks only reach the view when the window is active and the view has focus, so both are
// ensured before each group of keys.
void TestAdminTablesDemo::keysActOnRows()
{
    QVERIFY(Start(QStringLiteral("utf-8")));
    {
        auto add = answerModal<QDialog>(fillAccount("fay", NewPassword("Fay-"), "", {}));
        m_pDlg->Control<QPushButton>(IDC_ADD_USER)->click();
        QVERIFY(add->answered());
    }
    m_pDlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_pDlg.get()));
    m_pDlg->Control<QPushButton>(IDC_LIST_USERS)->click();
    QTreeView* view = Page(Table::Accounts)->View();
    view->setFocus();
    Page(Table::Accounts)->SelectRow(RowOf(Table::Accounts, "fay"));

    // Delete asks first; No sends nothing.
    const int mark = m_pDlg->LogModel()->rowCount();
    QString asked;
    auto no = answerModal<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        box.button(QMessageBox::No)->click();
    });
    QTest::keyClick(view, Qt::Key_Delete);
    QVERIFY(no->answered());
    QVERIFY2(asked.contains("fay"), qPrintable(asked));
    // Comparing with mark shows the No answer added no log line.
    QCOMPARE(m_pDlg->LogModel()->rowCount(), mark);

    // Enter edits the row.
    QString editing;
    // This answer waits for the account editor itself, so it only counts if Enter opens that
    // dialog type.
    auto edit = answerModal<CUserAccountDlg>([&](CUserAccountDlg& dlg) {
        editing = dlg.Control<QLineEdit>(IDC_ACCOUNT)->text();
        dlg.reject();
    });
    QTest::keyClick(view, Qt::Key_Return);
    QVERIFY(edit->answered());
    QCOMPARE(editing, QStringLiteral("fay"));

    // F5 reads the blocked list again; Delete there unblocks, after asking.
    m_pDlg->Control<QLineEdit>(IDC_COMMAND)->setText(QStringLiteral("SITE ADDIP 10.9.9.9"));
    m_pDlg->Control<QPushButton>(IDC_SEND)->click();
    auto* tabs = m_pDlg->Control<QTabWidget>(IDC_LOG);
    tabs->setCurrentWidget(Page(Table::BlockedIps));
    QTreeView* blocked = Page(Table::BlockedIps)->View();
    m_pDlg->activateWindow(); // the closed editor took the activation with it
    QVERIFY(QTest::qWaitForWindowActive(m_pDlg.get()));
    blocked->setFocus();
    QCOMPARE(RowOf(Table::BlockedIps, "10.9.9.9"), -1);
    QTest::keyClick(blocked, Qt::Key_F5);
    QVERIFY(RowOf(Table::BlockedIps, "10.9.9.9") >= 0);
    Page(Table::BlockedIps)->SelectRow(RowOf(Table::BlockedIps, "10.9.9.9"));
    QString unblock;
    const auto yes = AnswerYes(unblock);
    QTest::keyClick(blocked, Qt::Key_Delete);
    QVERIFY(yes->answered());
    // LogSince(mark) covers everything since the Delete test, ADDIP included, so only the presence
    // of DELIP is checked.
    QVERIFY(LogSince(mark).contains(QStringLiteral("SITE DELIP 10.9.9.9")));
    QCOMPARE(RowOf(Table::BlockedIps, "10.9.9.9"), -1);
}

void TestAdminTablesDemo::autoRefreshLeavesTheLog()
{
    QVERIFY(Start(QStringLiteral("utf-8")));
    CAdminTables* tables = m_pDlg->AdminTables();
    // Refresh starts off, and the spin box spans 2 to 60 seconds.
    QVERIFY(!tables->AutoRefreshCheck()->isChecked()); // off until asked for
    QCOMPARE(tables->AutoRefreshSeconds()->minimum(), 2);
    QCOMPARE(tables->AutoRefreshSeconds()->maximum(), 60);
    m_pDlg->Control<QPushButton>(IDC_LIST_ONLINE)->click();
    // Only the console's own session at first.
    QCOMPARE(Page(Table::Sessions)->Table().rows.size(), 1);
    tables->AutoRefreshSeconds()->setValue(2);
    tables->AutoRefreshCheck()->setChecked(true);
    const int mark = m_pDlg->LogModel()->rowCount();

    // A new session shows by itself, and the log gets nothing.
    RawClient other;
    QCOMPARE(other.Login("127.0.0.3", m_pServer->Port(), "admin", m_strPassword.toUtf8()).left(3),
             QByteArray("230"));
    // The 5 second limit covers at least two 2-second ticks.
    QTRY_COMPARE_WITH_TIMEOUT(Page(Table::Sessions)->Table().rows.size(), 2, 5000);
    // Automatic refreshes add nothing to the log.
    QCOMPARE(m_pDlg->LogModel()->rowCount(), mark);

    // Not while another tab is shown.
    auto* tabs = m_pDlg->Control<QTabWidget>(IDC_LOG);
    // Index 0 is a page other than sessions, which stops the refresh.
    tabs->setCurrentIndex(0);
    RawClient third;
    QCOMPARE(third.Login("127.0.0.4", m_pServer->Port(), "admin", m_strPassword.toUtf8()).left(3),
             QByteArray("230"));
    // 2.6 seconds is more than one 2-second period, so a refresh that still ran would have shown
    // the third session.
    QTest::qWait(2600);
    QCOMPARE(Page(Table::Sessions)->Table().rows.size(), 2);
    tabs->setCurrentWidget(Page(Table::Sessions));
    // Showing the sessions page again brings the third session in.
    QTRY_COMPARE_WITH_TIMEOUT(Page(Table::Sessions)->Table().rows.size(), 3, 5000);
    QCOMPARE(m_pDlg->LogModel()->rowCount(), mark);
}

void TestAdminTablesDemo::serverWithoutAdministration()
{
    QTemporaryDir root;
    // a.txt is the file later listed and downloaded.
    QVERIFY(TestFiles::writeFile(QDir(root.path()).filePath(QStringLiteral("a.txt")), "a\n"));
    CPyFtpServer pyftpd;
    const QString user = QStringLiteral("plain");
    const QString password = NewPassword("Plain-");
    QVERIFY2(pyftpd.Start(root.path(), user, password), qPrintable(pyftpd.Error()));
    const quint16 port = pyftpd.Port();
    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    m_pDlg = std::make_unique<CConsoleDlg>();
    m_pDlg->Ftp().SetTimeout(10000);
    m_pDlg->show();
    m_pDlg->Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("127.0.0.1:%1").arg(port));
    m_pDlg->Control<QLineEdit>(IDC_USER_NAME)->setText(user);
    m_pDlg->Control<QLineEdit>(IDC_PASSWORD)->setText(password);
    m_pDlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    m_pDlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(m_pDlg->Ftp().IsLoggedIn());

    // Browsing works; the administration is off, and says why.
    QVERIFY(FolderHelpers::names(*m_pDlg).contains(QStringLiteral("a.txt")));
    QVERIFY(!m_pDlg->AdminTables()->IsAdminAvailable());
    // Every one of these controls is disabled, and its tooltip names SITE LISTIP.
    for (int id :
         {IDC_ADD_USER, IDC_EDIT_USER, IDC_DELETE_USER, IDC_LIST_USERS, IDC_USER_PROPERTIES,
          IDC_LIST_ONLINE, IDC_KICK_USER, IDC_ADD_IP, IDC_LIST_IPS, IDC_DELETE_IP}) {
        QVERIFY2(!m_pDlg->Control(id)->isEnabled(), qPrintable(QString::number(id)));
        QVERIFY(m_pDlg->Control(id)->toolTip().contains(QLatin1String("SITE LISTIP")));
    }
    for (Table eTable : {Table::Sessions, Table::Accounts, Table::BlockedIps})
        QVERIFY(!Page(eTable)->isEnabled());
    // Changing one's own password and the command line stay.
    for (int id : {IDC_CHANGE_PASSWORD, IDC_COMMAND, IDC_SEND, IDC_REFRESH, IDC_DOWNLOAD})
        QVERIFY(m_pDlg->Control(id)->isEnabled());
    // The reason line appears exactly once in the whole log.
    const QStringList reasons =
        LogSince(0).filter(QRegularExpression(QStringLiteral("管理功能已停用")));
    QCOMPARE(reasons.size(), 1);
    // SITE LISTIP is the only SITE command sent to this server.
    QCOMPARE(LogSince(0).filter(QRegularExpression(QStringLiteral("^SITE "))),
             QStringList{QStringLiteral("SITE LISTIP")});

    // Transfers work.
    QTemporaryDir local;
    const QString saved = local.filePath(QStringLiteral("a.txt"));
    FolderHelpers::select(*m_pDlg, QStringLiteral("a.txt"));
    {
        TransferAnswers answers(saved);
        m_pDlg->Control<QPushButton>(IDC_DOWNLOAD)->click();
        // The download ends with exactly one message box text.
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案下載完成")});
    }
    QCOMPARE(TestFiles::readFile(saved), QByteArray("a\n"));

    // A reconnect probes again, with the same result.
    m_pDlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    m_pDlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(m_pDlg->Ftp().IsLoggedIn());
    QVERIFY(!m_pDlg->Control(IDC_ADD_USER)->isEnabled());
}

QTEST_MAIN(TestAdminTablesDemo)
#include "tst_admintables_demo.moc"
