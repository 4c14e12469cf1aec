// The live tables against exact replies: a table whose columns are found by header or by
// content offers the row actions that need them, one whose columns cannot be told shows its
// rows without them, and the address goes into a command without its port. Quiet automatic
// refreshes reach the wire but not the sink.
#include "DialogAnswers.h"
#include "ModalAnswer.h"
#include "ScriptedSession.h"
#include "admin/AdminTablePage.h"
#include "admin/AdminTables.h"

#include <QAction>
#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using Table = CAdminTables::Table;

class TestAdminTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sessionActions_data();
    void sessionActions();
    void blockedActions_data();
    void blockedActions();
    void buttonsStartWithTheSelectedAccount();
    void refusedProbe_data();
    void refusedProbe();
};

namespace {

// Bundles a scripted session, the command handlers over its client with the fixed password "pw", a
// tab widget and an add button handed to CAdminTables; members are built in declaration order, so
// each uses only the members above it.
struct Tables
{
    ScriptedSession s;
    CAdminCommands admin{s.client, nullptr, [] { return QStringLiteral("pw"); }};
    QTabWidget tabs;
    QPushButton addButton;
    CAdminTables tables{admin, s.client, &tabs, {&addButton}};

    // findChild returns null when the page has no action with that object name.
    QAction* Action(Table eTable, const char* name) const
    {
        return tables.Page(eTable)->findChild<QAction*>(QLatin1String(name));
    }
};

} // namespace

// The header and row make up the SITE WHO body; kick and block are the expected enabled states of
// the two row actions once that row is selected.
void TestAdminTables::sessionActions_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("kick");
    QTest::addColumn<bool>("block");

    QTest::newRow("English headers") << QByteArray("ID\tAccount\tAddress")
                                     << QByteArray("7\tbob\t10.0.0.5:2121") << true << true;
    QTest::newRow("Chinese headers") << QByteArray("編號\t帳號\t來源位址")
                                     << QByteArray("7\tbob\t10.0.0.5:2121") << true << true;
    QTest::newRow("address found by content")
        << QByteArray("n\tUser\twhere") << QByteArray("7\tbob\t10.0.0.5:2121") << true << true;
    QTest::newRow("nothing found: rows without actions")
        << QByteArray("n\tu\tw") << QByteArray("7\tbob\t10.0.0.5:2121") << false << false;
    // An account shown as "-" has not logged in yet, so there is nothing to kick or block.
    QTest::newRow("not logged in yet") << QByteArray("ID\tAccount\tAddress")
                                       << QByteArray("7\t-\t10.0.0.5:2121") << false << false;
    // A name containing a space or a control character would put extra text on the command line,
    // so both actions stay off.
    QTest::newRow("a name that would be two arguments")
        << QByteArray("ID\tAccount\tAddress") << QByteArray("7\tbob DELE\t10.0.0.5:2121") << false
        << false;
    QTest::newRow("a name with a control character")
        << QByteArray("ID\tAccount\tAddress") << QByteArray("7\tbob\x01QUIT\t10.0.0.5:2121")
        << false << false;
    // Kicking needs only the account, so it stays on; blocking also needs an IPv4 address, which a
    // host name is not.
    QTest::newRow("not an IPv4 address") << QByteArray("ID\tAccount\tAddress")
                                         << QByteArray("7\tbob\thost.example:21") << true << false;
}

void TestAdminTables::sessionActions()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, row);
    QFETCH(bool, kick);
    QFETCH(bool, block);
    Tables t;
    t.s.ScriptLogin();
    // Body lines start with a space, as continuation lines of the multi-line reply.
    t.s.server.expect("SITE WHO")
        .reply("200-Sessions")
        .reply(" " + header)
        .reply(" " + row)
        .reply("200 End");
    // The follow-up commands are scripted only when blocking is expected: ADDIP with the host
    // alone, then KICK, then two refreshes that expectAny answers whatever their command text.
    if (block) {
        t.s.server.expect("SITE ADDIP 10.0.0.5").reply("200 ok");
        t.s.server.expect("SITE KICK bob").reply("200 ok");
        t.s.server.expectAny().reply("200-Sessions").reply(" " + header).reply("200 End");
        t.s.server.expectAny()
            .reply("200-Blocked")
            .reply(" Address")
            .reply(" 10.0.0.5")
            .reply("200 End");
    }
    QVERIFY(t.s.Login());
    t.tables.SetOnline(true);
    // Listing the sessions fills the Sessions page and makes it the current tab.
    t.admin.OnListOnline();
    CAdminTablePage* page = t.tables.Page(Table::Sessions);
    QCOMPARE(t.tabs.currentWidget(), page);
    QCOMPARE(page->Table().rows.size(), 1);
    page->SelectRow(0);
    QCOMPARE(t.Action(Table::Sessions, "kickAction")->isEnabled(), kick);
    QCOMPARE(t.Action(Table::Sessions, "blockAndKickAction")->isEnabled(), block);
    QVERIFY(t.Action(Table::Sessions, "copyRowAction")->isEnabled());
    if (!block)
        return;
    QString asked;
    // Answers the confirmation with Yes and keeps its text, so the test can check that it names
    // the account and the host but not the port.
    auto yes = answerModal<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        box.button(QMessageBox::Yes)->click();
    });
    t.Action(Table::Sessions, "blockAndKickAction")->trigger();
    QVERIFY(yes->answered());
    QVERIFY2(asked.contains("10.0.0.5") && asked.contains("bob") && !asked.contains("2121"),
             qPrintable(asked));
    // The command at index 0 after login is the SITE WHO listing; the next four are the block, the
    // kick, and the refreshes of the sessions and the blocked list, in that order.
    QCOMPARE(t.s.AfterLogin().mid(1, 4), (QList<QByteArray>{"SITE ADDIP 10.0.0.5", "SITE KICK bob",
                                                            "SITE WHO", "SITE LISTIP"}));
    // An empty failure list means every command sent matched its script.
    QCOMPARE(t.s.server.failures(), QStringList());
}

void TestAdminTables::blockedActions_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<bool>("unblock");

    QTest::newRow("English header") << QByteArray("Address") << QByteArray("10.1.2.3") << true;
    QTest::newRow("unknown header, addresses")
        << QByteArray("Blocked") << QByteArray("10.1.2.3") << true;
    // A row that is not an address leaves unblock disabled even when the header is unknown.
    QTest::newRow("unknown header, not addresses")
        << QByteArray("Blocked") << QByteArray("evil; DELE x") << false;
}

void TestAdminTables::blockedActions()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, row);
    QFETCH(bool, unblock);
    Tables t;
    t.s.ScriptLogin();
    t.s.server.expect("SITE LISTIP")
        .reply("200-Blocked")
        .reply(" " + header)
        .reply(" " + row)
        .reply("200 End");
    QVERIFY(t.s.Login());
    t.tables.SetOnline(true);
    t.admin.OnListIps();
    CAdminTablePage* page = t.tables.Page(Table::BlockedIps);
    QCOMPARE(page->Table().rows.size(), 1);
    page->SelectRow(0);
    QCOMPARE(t.Action(Table::BlockedIps, "unblockAction")->isEnabled(), unblock);
}

// While the Accounts tab is current, the selected row's name fills the delete dialog's account
// field; OK sends the delete with no further question.
void TestAdminTables::buttonsStartWithTheSelectedAccount()
{
    Tables t;
    t.s.ScriptLogin();
    t.s.server.expect("SITE LISTUSER")
        .reply("200-Accounts")
        .reply(" Name\tHome")
        .reply(" ann\t/")
        .reply(" bob\t/b")
        .reply("200 End");
    t.s.server.expect("SITE DELUSER bob").reply("200 ok");
    QVERIFY(t.s.Login());
    t.tables.SetOnline(true);
    t.admin.OnListUsers();
    t.tables.Page(Table::Accounts)->SelectRow(1);
    QString shown;
    auto answer = answerModal<QDialog>([&](QDialog& dlg) {
        shown = dlg.findChild<QLineEdit*>(QStringLiteral("accountEdit"))->text();
        clickOk(dlg);
    });
    t.admin.OnDeleteUser(); // the button: no question, as before
    QVERIFY(answer->answered());
    QCOMPARE(shown, QStringLiteral("bob"));
    // Index 1 is the command sent right after the SITE LISTUSER listing.
    QCOMPARE(t.s.AfterLogin().value(1), QByteArray("SITE DELUSER bob"));

    // Another tab shown: the dialog starts empty.
    t.tabs.setCurrentIndex(0);
    answer = answerModal<QDialog>([&](QDialog& dlg) {
        shown = dlg.findChild<QLineEdit*>(QStringLiteral("accountEdit"))->text();
        dlg.reject();
    });
    t.admin.OnDeleteUser();
    QVERIFY(answer->answered());
    QCOMPARE(shown, QString());
}

// Only a 200 reply to the probe marks an administrator; 550 and 500 refusals do not.
void TestAdminTables::refusedProbe_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("admin");
    QTest::newRow("vsftpd") << QByteArray("550 Unknown SITE command.") << false;
    QTest::newRow("not an administrator")
        << QByteArray("550 SITE LISTIP is for the administrator only.") << false;
    QTest::newRow("not understood") << QByteArray("500 Unknown command.") << false;
    QTest::newRow("administrator") << QByteArray("200 No address is blocked.") << true;
}

// Probe sends SITE LISTIP and reports whether it was accepted; on refusal it disables the add
// button, puts the command in its tooltip, emits one notice and disables all three pages.
void TestAdminTables::refusedProbe()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, admin);
    Tables t;
    t.s.ScriptLogin();
    t.s.server.expect("SITE LISTIP").reply(reply);
    QVERIFY(t.s.Login());
    t.tables.SetOnline(true);
    // The button is enabled and given its own tip before the probe, so the test can see both
    // changed and then restored.
    t.addButton.setEnabled(true);
    t.addButton.setToolTip(QStringLiteral("新增帳號"));
    QStringList notices;
    connect(&t.tables, &CAdminTables::notice, this, [&](const QString& text) { notices << text; });
    QCOMPARE(t.tables.Probe(), admin);
    QCOMPARE(t.addButton.isEnabled(), admin);
    QCOMPARE(t.addButton.toolTip().contains(QLatin1String("SITE LISTIP")), !admin);
    QCOMPARE(notices.size(), admin ? 0 : 1);
    for (Table eTable : {Table::Sessions, Table::Accounts, Table::BlockedIps})
        QCOMPARE(t.tables.Page(eTable)->isEnabled(), admin);
    // The probe's answer is not a reason to show its tab.
    QCOMPARE(t.tabs.currentIndex(), 0);
    // The button's own tip comes back with the session's end.
    t.tables.SetOnline(false);
    QCOMPARE(t.addButton.toolTip(), QStringLiteral("新增帳號"));
}

QTEST_MAIN(TestAdminTables)
#include "tst_admintables.moc"
