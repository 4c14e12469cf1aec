/*
 * Tests the console window against a scripted FTP server held by ConsoleFixture. Each test scripts
 * the commands the server expects and its replies, then drives the window through its controls,
 * keys and modal dialogs. It then compares the server's transcript, the log lines and their
 * colours, and which controls are enabled. Settings are cleared before every test, so each window
 * starts as on a first run. Modal dialogs are answered by timers or answerModal helpers armed
 * before the click that opens them, because that click does not return until the dialog closes.
 */
#include "ClosedPort.h"
#include "ConsoleFixture.h"
#include "ModalAnswer.h"
#include "TransferAnswers.h"
#include "admin/AccountNameDlg.h"
#include "admin/AdminPasswordDlg.h"
#include "admin/NewFolderDlg.h"
#include "admin/UserAccountDlg.h"
#include "app/ConsoleApp.h"
#include "console/ConnectTarget.h"
#include "console/DisplayText.h"
#include "console/FolderModel.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Colour of commands sent, masked ones included.
const QColor kGreen(0, 128, 0);
// Colour of server replies and of the connection-closed notice.
const QColor kBlue(0, 0, 255);
// Colour of listing lines, which carry the "->  " prefix.
const QColor kNearBlack(32, 32, 32);
// Colour of client-side errors such as a failed login, a refused connect or refused input.
const QColor kRed(255, 0, 0);
// Colour of replies whose code starts with 5, as checked in commandLine.
const QColor kRefusal(200, 70, 0);

// Returns the raw text of the settings file, so that a secret can be searched for under every key
// at once. sync flushes pending writes first so the file matches what was set. Returns an empty
// string if the file cannot be opened.
QString SettingsFileText()
{
    QSettings settings;
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// QTest runs the private slots in declaration order; each *_data slot supplies the rows for the
// test of the same name.
class TestConsoleDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void firstStartIsEmpty();
    void connectFlow_data();
    void connectFlow();
    void emptyAccountSendsBareUser();
    void failedConnect();
    void disconnect();
    void commandLine_data();
    void commandLine();
    void commandHistory();
    void speaksTheInterfaceLanguage();
    void addressFromCommandLine();
    void keepAlive();
    void enterInAFieldConnects();
    void maskedCommands_data();
    void maskedCommands();
    void replyColumns_data();
    void replyColumns();
    void serverDropsConnection();
    void closingSendsNothing();
    void logLineFormat();
    void logKeepsAtMost501Lines();
    void logBurstReachesScreen();
    void busyCursorWhileWaiting();
    void waitingLoginEnds_data();
    void waitingLoginEnds();
    void floodedReplyLineIsCut();
    void alertShowsMessageBox();
    void aboutFromContextMenu_data();
    void aboutFromContextMenu();
    void adminButtons_data();
    void adminButtons();
    void textTheSessionCannotHold_data();
    void textTheSessionCannotHold();
};

void TestConsoleDlg::initTestCase()
{
    // Runs once for the whole class, before any window is made.
    CConsoleApp::Configure();
}

// Runs before each test. Clearing and syncing the stored settings makes every test start like a
// first run, which firstStartIsEmpty checks and failedConnect's reload relies on.
void TestConsoleDlg::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestConsoleDlg::firstStartIsEmpty()
{
    ConsoleFixture f;
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_HOST)->text(), QString());
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_USER_NAME)->text(), QString());
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_PASSWORD)->text(), QString());
    QVERIFY(!f.dlg->Control<QCheckBox>(IDC_PASSIVE)->isChecked());
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_PASSWORD)->echoMode(), QLineEdit::Password);
    // StartState maps each control id to its enabled flag for a window that has never connected.
    QCOMPARE(f.Enabled(), ConsoleFixture::StartState());
    QCOMPARE(f.LogCount(), 0);
}

void TestConsoleDlg::connectFlow_data()
{
    QTest::addColumn<bool>("passive");
    QTest::newRow("passive") << true;
    QTest::newRow("active") << false;
}

void TestConsoleDlg::connectFlow()
{
    QFETCH(bool, passive);
    ConsoleFixture f;
    f.ScriptConnect("admin", "secret", passive);
    QVERIFY(f.Connect("admin", "secret", passive));
    QVERIFY(f.server.waitForScriptEnd());
    QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));

    QList<QByteArray> wire = f.server.transcript();
    // Ten commands: nine fixed ones plus the data-connection command at index 7. That command is
    // PASV in passive mode and PORT otherwise, so removing it leaves a list that is the same for
    // both rows.
    QCOMPARE(wire.size(), 10);
    QVERIFY(wire[7] == "PASV" || wire[7].startsWith("PORT "));
    QCOMPARE(wire[7] == "PASV", passive);
    wire.removeAt(7);
    QCOMPARE(wire, (QList<QByteArray>{"USER admin", "PASS secret", "SYST", "FEAT", "PWD",
                                      "CWD /home/admin", "TYPE A", "LIST", "SITE LISTIP"}));

    QCOMPARE(f.Enabled(), ConsoleFixture::ConnectedState());
    // The browser is left in the folder the login changed into.
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin"));

    // Every kind of event in its colour; the password never shows.
    QCOMPARE(f.ColorOf("220 Ready"), kBlue);
    QCOMPARE(f.ColorOf("USER admin"), kGreen);
    QCOMPARE(f.ColorOf("PASS ******"), kGreen);
    QCOMPARE(f.ColorOf("->  drwxr-xr-x 2 root root 4096 Dec 12 23:27 pub"), kNearBlack);
    QCOMPARE(f.ColorOf("->  -rw-r--r-- 1 root root 1536 Dec 12 23:27 a.txt"), kNearBlack);
    QCOMPARE(f.ColorOf("226 done"), kBlue);
    // No log line holds the password in clear.
    for (const QString& line : f.texts())
        QVERIFY2(!line.contains("secret"), qPrintable(line));
}

void TestConsoleDlg::emptyAccountSendsBareUser()
{
    ConsoleFixture f;
    // The script expects USER followed by a space and nothing else; answering 530 ends the login
    // before PASS, so the transcript holds just that one line.
    f.server.reply("220 Ready").expect("USER ").reply("530 Not logged in");
    QVERIFY(!f.Connect("", ""));
    QVERIFY(f.server.waitForScriptEnd());
    QCOMPARE(f.server.transcript(), QList<QByteArray>{"USER "});
    QCOMPARE(f.ColorOf("Failed to login."), kRed);
    QCOMPARE(f.Enabled(), ConsoleFixture::StartState());
}

void TestConsoleDlg::failedConnect()
{
    const QString password = QStringLiteral("s3ntinel-Pw");
    ClosedPort closed;
    // A port with nothing listening, so the connect is refused at once.
    const QString host = QStringLiteral("127.0.0.1:%1").arg(closed.port());
    {
        // This fixture lives in its own block, so the first window is gone before the settings are
        // read and a second window is built from them.
        ConsoleFixture f;
        f.Type(IDC_HOST, host);
        // Leading and trailing spaces are kept; the settings check below expects them exactly as
        // typed.
        f.Type(IDC_USER_NAME, QStringLiteral(" bob "));
        f.Type(IDC_PASSWORD, password);
        f.dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
        f.dlg->Control<QPushButton>(IDC_CONNECT)->click();

        // The client's own line, then why in the user's language.
        QCOMPARE(
            f.texts().mid(f.LogCount() - 2),
            (QStringList{"Cannot connect",
                         QStringLiteral("無法連線：%1 拒絕連線，這個連接埠上沒有伺服器在執行。")
                             .arg(host)}));
        // The last of the two lines, the localized reason, is red.
        QCOMPARE(f.LogColor(f.LogCount() - 1), kRed);
        QCOMPARE(f.Enabled(), ConsoleFixture::StartState());
    }
    // Written before the attempt, as typed; the password is not in the file.
    QSettings settings;
    QCOMPARE(settings.value("Settings/Host").toString(), host);
    QCOMPARE(settings.value("Settings/UserName").toString(), QStringLiteral(" bob "));
    QCOMPARE(settings.value("Settings/PassiveMode").toInt(), 1);
    QVERIFY(!settings.contains("Settings/Password"));
    // Searches the whole file, so the password is absent under any key, not just
    // Settings/Password.
    QVERIFY(!SettingsFileText().contains(password));

    // A new window reads back the saved host, user and passive choice.
    ConsoleFixture again;
    QCOMPARE(again.dlg->Control<QLineEdit>(IDC_HOST)->text(), host);
    QCOMPARE(again.dlg->Control<QLineEdit>(IDC_USER_NAME)->text(), QStringLiteral(" bob "));
    QVERIFY(again.dlg->Control<QCheckBox>(IDC_PASSIVE)->isChecked());
}

void TestConsoleDlg::disconnect()
{
    ConsoleFixture f;
    f.ScriptConnect();
    // After the usual connect script, QUIT is answered with 221.
    f.server.expect("QUIT").reply("221 Goodbye");
    QVERIFY(f.Connect());
    QCOMPARE(f.dlg->Browser()->Model()->rowCount(), 3);
    f.dlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    QVERIFY(f.server.waitForScriptEnd());
    QCOMPARE(f.server.transcript().last(), QByteArray("QUIT"));
    QMap<int, bool> expected = ConsoleFixture::StartState();
    expected[IDC_FOLDER_LIST] = false; // differs from the start only here
    QCOMPARE(f.Enabled(), expected);
    // The list empties, but RemoteDir keeps the last folder, which serverDropsConnection's
    // reconnect returns to.
    QCOMPARE(f.dlg->Browser()->Model()->rowCount(), 0);
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin"));
}

void TestConsoleDlg::commandLine_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("logsOut");

    // Each row gives what is typed, what must reach the server, the scripted reply, and whether
    // the session ends. " QUIT " is trimmed to QUIT, "bye" goes out as QUIT, and printf-style
    // specifiers pass through untouched in both directions.
    QTest::newRow("QUIT with spaces logs out")
        << " QUIT " << QByteArray("QUIT") << QByteArray("221 Goodbye") << true;
    QTest::newRow("bye logs out") << "bye" << QByteArray("QUIT") << QByteArray("221 Goodbye")
                                  << true;
    QTest::newRow("quit and a word is sent as typed")
        << "quit now" << QByteArray("quit now") << QByteArray("501 Syntax error") << false;
    QTest::newRow("formats are sent and logged verbatim")
        << "SITE %s %d" << QByteArray("SITE %s %d") << QByteArray("500 %s %n %d %%") << false;
    QTest::newRow("trimmed before sending")
        << "  NOOP\t" << QByteArray("NOOP") << QByteArray("200 NOOP ok") << false;
}

void TestConsoleDlg::commandLine()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, wire);
    QFETCH(QByteArray, reply);
    QFETCH(bool, logsOut);

    ConsoleFixture f;
    f.ScriptConnect();
    f.server.expect(wire).reply(reply);
    QVERIFY(f.Connect());
    f.Enter(typed);
    QVERIFY(f.server.waitForScriptEnd());
    QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));
    QCOMPARE(f.server.transcript().last(), wire);
    // The sent command is logged green in the form it went out.
    QCOMPARE(f.ColorOf(QString::fromUtf8(wire)), kGreen);
    // A refusal reads as one; other replies stay blue.
    QCOMPARE(f.ColorOf(QString::fromUtf8(reply)), reply.startsWith('5') ? kRefusal : kBlue);

    auto* edit = f.dlg->Control<QLineEdit>(IDC_COMMAND);
    // The command line is cleared after sending in every row.
    QCOMPARE(edit->text(), QString());
    QCOMPARE(f.dlg->Ftp().IsLoggedIn(), !logsOut);
    if (!logsOut) {
        QVERIFY(edit->hasFocus());
        QCOMPARE(f.Enabled(), ConsoleFixture::ConnectedState());
        return;
    }
    // "bye"/"quit" end the session as the disconnect button does.
    QMap<int, bool> expected = ConsoleFixture::StartState();
    expected[IDC_FOLDER_LIST] = false;
    QCOMPARE(f.Enabled(), expected);
    QCOMPARE(f.dlg->Browser()->Model()->rowCount(), 0);
    // After a quit the user asked for, the last log line lacks the reconnect hint that
    // serverDropsConnection expects after a server drop.
    QVERIFY(!f.LastLine().contains(QStringLiteral("中斷"))); // no offer to reconnect
}

// Enter on an empty line sends nothing; Up and Down bring back what was entered; Escape
// clears the line and leaves the window open.
void TestConsoleDlg::commandHistory()
{
    ConsoleFixture f;
    f.ScriptConnect();
    f.server.expect("NOOP").reply("200 a").expect("SITE WHO").reply("200 b");
    f.server.expect("NOOP").reply("200 c");
    QVERIFY(f.Connect());
    auto* edit = f.dlg->Control<QLineEdit>(IDC_COMMAND);
    // Neither the empty nor the blank entry reaches the server: the script expects exactly NOOP,
    // SITE WHO and NOOP, which is checked at the end.
    f.Enter(QString());
    f.Enter(QStringLiteral("   "));
    f.Enter(QStringLiteral("NOOP"));
    f.Enter(QStringLiteral("SITE WHO"));
    // Unsent text typed before browsing the history; Down past the newest entry brings it back.
    edit->setText(QStringLiteral("draft"));
    const auto key = [edit](Qt::Key k) {
        QTest::keyClick(edit, k);
        return edit->text();
    };
    QCOMPARE(key(Qt::Key_Up), QStringLiteral("SITE WHO"));
    QCOMPARE(key(Qt::Key_Up), QStringLiteral("NOOP"));
    QCOMPARE(key(Qt::Key_Up), QStringLiteral("NOOP")); // the oldest stays
    QCOMPARE(key(Qt::Key_Down), QStringLiteral("SITE WHO"));
    QCOMPARE(key(Qt::Key_Down), QStringLiteral("draft"));
    QCOMPARE(key(Qt::Key_Escape), QString());
    QTest::keyClick(edit, Qt::Key_Escape); // on an empty line: reaches the window
    QVERIFY(f.dlg->isVisible());
    // After Escape, Up starts again from the newest entry.
    QCOMPARE(key(Qt::Key_Up), QStringLiteral("SITE WHO"));
    // A second Up reaches NOOP, and Return sends it as the third scripted command.
    QTest::keyClick(edit, Qt::Key_Up);
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(f.server.waitForScriptEnd());
    QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));
    const QList<QByteArray> wire = f.server.transcript();
    QCOMPARE(wire.mid(wire.size() - 3), (QList<QByteArray>{"NOOP", "SITE WHO", "NOOP"}));
}

// Qt's own texts are in Traditional Chinese, and dates follow it, whatever the system locale.
void TestConsoleDlg::speaksTheInterfaceLanguage()
{
    QMessageBox box(QMessageBox::Question, QString(), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No);
    // The mnemonic suffix is removed so that only the translated word is compared.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QStringLiteral("(&Y)")),
             QStringLiteral("是"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Coppice"));
    // Short dates from the default locale must match the Traditional Chinese (Taiwan) format.
    QCOMPARE(QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat),
             QLocale(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan)
                 .toString(QDate(2026, 12, 13), QLocale::ShortFormat));
}

// An address given on the command line fills the host and account, and the first connect
// opens its folder.
void TestConsoleDlg::addressFromCommandLine()
{
    ConsoleFixture f;
    // The greeting is scripted for user bob, then ScriptShow scripts the commands that open
    // /srv/ftp/pub, the path from the URL.
    ConsoleFixture::ScriptGreeting(f.server, "bob");
    f.ScriptShow("/srv/ftp/pub", ConsoleFixture::kListing);
    QVERIFY(f.server.start());
    const std::optional<ConnectTarget> target = ConnectTarget::FromUrl(
        QStringLiteral("ftp://bob@127.0.0.1:%1/srv/ftp/pub").arg(f.server.port()));
    QVERIFY(target);
    // SetTarget copies host:port and the user from the URL into the fields.
    f.dlg->SetTarget(*target);
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_HOST)->text(),
             QStringLiteral("127.0.0.1:%1").arg(f.server.port()));
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_USER_NAME)->text(), QStringLiteral("bob"));
    // Focus moves to the password, the one field the URL left empty. A window that is not active
    // holds no focus, so that case is also allowed.
    QVERIFY(f.dlg->Control(IDC_PASSWORD)->hasFocus() || !f.dlg->isActiveWindow());
    f.Type(IDC_PASSWORD, QStringLiteral("secret"));
    f.dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    f.dlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(f.server.waitForScriptEnd());
    QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/srv/ftp/pub"));
    QCOMPARE(f.dlg->Control<QLineEdit>(IDC_FOLDER_PATH)->text(), QStringLiteral("/srv/ftp/pub"));
}

// With keep-alive on, an idle session sends NOOP; a command of the user's own restarts the
// idle time. Off (the default), nothing is sent.
void TestConsoleDlg::keepAlive()
{
    for (const bool bOn : {false, true}) {
        QSettings().setValue("Settings/KeepAlive", bOn);
        ConsoleFixture f;
        // The idle timer is found by its object name and shortened to 300 ms, so the test does not
        // wait a real interval.
        auto* timer = f.dlg->findChild<QTimer*>(QStringLiteral("keepAliveTimer"));
        QVERIFY(timer);
        timer->setInterval(300);
        f.ScriptConnect();
        if (bOn)
            f.server.expect("NOOP").reply("200 NOOP ok");
        QVERIFY(f.Connect());
        QVERIFY(f.server.waitForScriptEnd());
        // With keep-alive on, 450 ms leaves room for one tick; with it off, 700 ms covers more
        // than two intervals.
        QTest::qWait(bOn ? 450 : 700);
        QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));
        // When keep-alive is off, the last command is still the connect script's last one, SITE
        // LISTIP.
        QCOMPARE(f.server.transcript().last() == "NOOP", bOn);
    }
}

// Enter in a connection field connects while disconnected, and only then.
void TestConsoleDlg::enterInAFieldConnects()
{
    ClosedPort closed;
    ConsoleFixture f;
    auto* host = f.dlg->Control<QLineEdit>(IDC_HOST);
    host->setFocus();
    host->setText(QStringLiteral("127.0.0.1:%1").arg(closed.port()));
    // Return in the host field starts a connect that fails against the closed port; the window
    // stays open and logs the failure.
    QTest::keyClick(host, Qt::Key_Return);
    QVERIFY(f.dlg->isVisible());
    QVERIFY(f.texts().contains(QStringLiteral("Cannot connect")));

    f.ScriptConnect();
    QVERIFY(f.server.start());
    f.Type(IDC_HOST, QStringLiteral("127.0.0.1:%1").arg(f.server.port()));
    f.Type(IDC_USER_NAME, QStringLiteral("admin"));
    f.dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    auto* password = f.dlg->Control<QLineEdit>(IDC_PASSWORD);
    password->setFocus();
    password->setText(QStringLiteral("secret"));
    QTest::keyClick(password, Qt::Key_Return);
    QVERIFY(f.dlg->Ftp().IsLoggedIn());
    QVERIFY(f.server.waitForScriptEnd());
    QTest::keyClick(password, Qt::Key_Return); // connected: no second login
    QTest::qWait(100);
    QCOMPARE(f.server.connectionCount(), 1);
}

void TestConsoleDlg::maskedCommands_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("logged");
    // Each secret argument becomes as many asterisks as it has characters, for example 7 for a
    // 7-character password. Other arguments, such as the account name in SITE ADDUSER, stay
    // visible.
    QTest::newRow("PASS") << "PASS hunter2"
                          << "PASS *******";
    QTest::newRow("SITE PSWD") << "SITE PSWD old new12"
                               << "SITE PSWD *** *****";
    QTest::newRow("SITE ADDUSER") << "SITE ADDUSER bob pw12"
                                  << "SITE ADDUSER bob ****";
}

void TestConsoleDlg::maskedCommands()
{
    QFETCH(QString, typed);
    ConsoleFixture f;
    f.ScriptConnect();
    f.server.expect(typed.toUtf8()).reply("200 ok");
    QVERIFY(f.Connect());
    f.Enter(typed);
    QVERIFY(f.server.waitForScriptEnd());
    // The server still receives the command unmasked.
    QCOMPARE(f.server.transcript().last(), typed.toUtf8());
    QFETCH(QString, logged);
    QCOMPARE(f.ColorOf(logged), kGreen);
    // The unmasked form never reaches the log.
    QVERIFY(!f.texts().contains(typed));
}

void TestConsoleDlg::replyColumns_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("logged");
    // Tab-separated fields are padded to 20 columns: "admin" (5) gets 15 spaces and the
    // 11-character address gets 9. The last field is left as it is.
    const QString sp(" ");
    QTest::newRow("ascii") << QByteArray("admin\t192.168.0.5\t10:32")
                           << "admin" + sp.repeated(15) + "192.168.0.5" + sp.repeated(9) + "10:32";
    // A field already 20 wide gets no padding, and the tab is simply dropped.
    QTest::newRow("exactly 20") << QByteArray("12345678901234567890\tnext")
                                << "12345678901234567890next";
    // Three wide characters get 14 spaces: 3×2+14 = 20, so each of them counts as two columns.
    QTest::newRow("utf-8 wide") << QByteArray("管理員\tx")
                                << QString::fromUtf8("管理員") + sp.repeated(14) + "x";
    // The same name sent as raw non-UTF-8 bytes must display exactly like the UTF-8 row.
    QTest::newRow("big5 wide") << QByteArray("\xBA\xDE\xB2\x7A\xAD\xFB\tx")
                               << QString::fromUtf8("管理員") + sp.repeated(14) + "x";
    // Without a tab the line is unchanged, % included.
    QTest::newRow("no tab") << QByteArray("200 100% done") << "200 100% done";
}

void TestConsoleDlg::replyColumns()
{
    QFETCH(QByteArray, reply);
    ConsoleFixture f;
    f.ScriptConnect();
    // A multi-line reply; the middle line is the one whose layout is checked.
    f.server.expect("SITE WHO").reply("200-Sessions").reply(reply).reply("200 End");
    QVERIFY(f.Connect());
    f.Enter(QStringLiteral("SITE WHO"));
    QVERIFY(f.server.waitForScriptEnd());
    QFETCH(QString, logged);
    QCOMPARE(f.ColorOf(logged), kBlue);
}

// When the server ends the session, the window returns to its disconnected state and says
// how to reconnect; a reconnect goes back into the folder the user was in.
void TestConsoleDlg::serverDropsConnection()
{
    ConsoleFixture f;
    f.ScriptConnect();
    f.ScriptShow("/home/admin/pub", ConsoleFixture::kListing);
    // 300 ms after the folder is shown, the server closes the control connection unprompted.
    f.server.delay(300).closeControl();
    QVERIFY(f.Connect());
    // Enters pub so that the drop happens while the user is in a subfolder.
    QVERIFY(f.dlg->Browser()->ShowFolder("/home/admin/pub"));
    QTRY_VERIFY_WITH_TIMEOUT(f.texts().contains("Connection with server closed."), 3000);
    QCOMPARE(f.ColorOf("Connection with server closed."), kBlue);
    QCOMPARE(f.texts().last(),
             QStringLiteral("與伺服器的連線已中斷。按「連線」可重新連線並回到 /home/admin/pub。"));
    QMap<int, bool> expected = ConsoleFixture::StartState();
    expected[IDC_FOLDER_LIST] = false;
    QCOMPARE(f.Enabled(), expected);

    // A second server on a new port; only the host is retyped before Connect is clicked.
    ScriptedFtpServer again;
    ConsoleFixture::ScriptGreeting(again);
    // After the greeting, the reconnect changes straight into the remembered folder and lists it,
    // with none of the PWD and home-folder CWD seen in connectFlow.
    again.expect("CWD /home/admin/pub")
        .reply("250 ok")
        .expect("TYPE A")
        .reply("200 ok")
        .expect("PASV")
        .replyPasv()
        .expect("LIST")
        .reply("150 ok")
        .acceptData()
        .sendData(ConsoleFixture::kListing)
        .closeData()
        .reply("226 done")
        .expect("SITE LISTIP")
        .reply("200 No address is blocked.");
    QVERIFY(again.start());
    f.Type(IDC_HOST, QStringLiteral("127.0.0.1:%1").arg(again.port()));
    f.dlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(again.waitForScriptEnd());
    QVERIFY2(again.failures().isEmpty(), qPrintable(again.failures().join('\n')));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin/pub"));
    QCOMPARE(f.Enabled(), ConsoleFixture::ConnectedState());
}

// Escape never closes the window; closing it while connected asks first, and the answer
// decides. Nothing goes on the wire either way.
void TestConsoleDlg::closingSendsNothing()
{
    ConsoleFixture f;
    f.ScriptConnect();
    QVERIFY(f.Connect());
    QVERIFY(f.server.waitForScriptEnd());
    // Transcript length after login; nothing after this point may add to it.
    const qsizetype nSent = f.server.transcript().size();
    // Escape on the window and Escape in a field both leave the window open.
    QTest::keyClick(f.dlg.get(), Qt::Key_Escape);
    QTest::keyClick(f.dlg->Control<QLineEdit>(IDC_HOST), Qt::Key_Escape);
    QVERIFY(f.dlg->isVisible());

    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        // close() blocks in the confirmation box, so the answer comes from a timer that fires
        // inside the box's event loop; No keeps the window and Yes hides it.
        QTimer::singleShot(50, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                question = box->text();
                box->button(answer)->click();
            }
        });
        f.dlg->close();
        QVERIFY(question.contains(QStringLiteral("連線")));
        QCOMPARE(f.dlg->isVisible(), answer == QMessageBox::No);
    }
    // Destroying the window and then waiting still sends nothing, not even QUIT.
    f.dlg.reset();
    QTest::qWait(200);
    QCOMPARE(f.server.transcript().size(), nSent);
}

void TestConsoleDlg::logLineFormat()
{
    ConsoleFixture f;
    // CR and LF are removed both inside and at the end, so "a\r\nb\nc\r" becomes "abc".
    f.dlg->LogModel()->AddLine(LogKind::Command, QStringLiteral("a\r\nb\nc\r"));
    f.dlg->LogModel()->AddLine(LogKind::Listing, QStringLiteral("x\r\n"));
    const QString stamped = f.LogLine(0);
    // Command lines get a 24-hour [HH:MM:SS] stamp; the listing line below gets the "->  " prefix
    // and no stamp.
    QVERIFY2(QRegularExpression(QStringLiteral("^\\[([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\] abc$"))
                 .match(stamped)
                 .hasMatch(),
             qPrintable(stamped));
    QCOMPARE(f.LogColor(0), kGreen);
    QCOMPARE(f.LogLine(1), QStringLiteral("->  x"));
    QCOMPARE(f.LogColor(1), kNearBlack);
    QTRY_VERIFY(f.NewestShown()); // the list follows when the event loop turns
}

void TestConsoleDlg::logKeepsAtMost501Lines()
{
    ConsoleFixture f;
    for (int i = 0; i < 600; ++i)
        f.dlg->LogModel()->AddLine(LogKind::Error, QString::number(i));
    // The oldest rows are dropped: of 600 lines numbered 0–599 the last 501 remain, so the first
    // is 99 (600 − 501).
    QCOMPARE(f.LogCount(), 501);
    QCOMPARE(f.texts().first(), QStringLiteral("99"));
    QCOMPARE(f.texts().last(), QStringLiteral("599"));
    QTRY_VERIFY(f.NewestShown());
}

// Lines that come in a burst reach the list on screen, the newest current, without anyone
// asking.
void TestConsoleDlg::logBurstReachesScreen()
{
    ConsoleFixture f;
    // The list on screen is found by its name and has its own model, which is checked here instead
    // of LogModel.
    auto* list = f.dlg->findChild<CColorListBox*>(QStringLiteral("logList"));
    QVERIFY(list);
    const QAbstractItemModel* shown = list->model();
    QVERIFY(shown);
    const auto line = [shown](int row) { return shown->index(row, 0).data().toString(); };
    for (int i = 0; i < 700; ++i)
        f.dlg->LogModel()->AddLine(LogKind::Listing, QString::number(i));
    // The screen catches up asynchronously; 700 lines leave 501, from 199 (700 − 501) to 699.
    QTRY_COMPARE_WITH_TIMEOUT(shown->rowCount(), 501, 2000);
    QCOMPARE(line(0), QStringLiteral("->  199"));
    QCOMPARE(line(500), QStringLiteral("->  699"));
    QTRY_VERIFY(f.NewestShown());

    // One more reply line pushes row 0 from 199 to 200 and shows at the bottom, stamped and in
    // blue.
    f.dlg->LogModel()->AddLine(LogKind::Reply, QStringLiteral("later"));
    QTRY_COMPARE_WITH_TIMEOUT(line(500).endsWith(QStringLiteral("] later")), true, 2000);
    QCOMPARE(shown->rowCount(), 501);
    QCOMPARE(line(0), QStringLiteral("->  200"));
    QCOMPARE(shown->index(500, 0).data(Qt::ForegroundRole).value<QColor>(), kBlue);
    QTRY_VERIFY(f.NewestShown());
}

void TestConsoleDlg::busyCursorWhileWaiting()
{
    ConsoleFixture f;
    f.ScriptConnect();
    f.server.expect("SITE WHO").delay(500).reply("200 End");
    QVERIFY(f.Connect());
    QVERIFY(!QApplication::overrideCursor());
    Qt::CursorShape shape = Qt::ArrowCursor;
    // Sampled at 200 ms, inside the 500 ms for which the server holds back its reply, while Enter
    // is still waiting.
    QTimer::singleShot(200, [&] {
        if (const QCursor* cursor = QApplication::overrideCursor())
            shape = cursor->shape();
    });
    f.Enter(QStringLiteral("SITE WHO"));
    QCOMPARE(shape, Qt::WaitCursor);
    // Once Enter returns, the override cursor has been removed.
    QVERIFY(!QApplication::overrideCursor());
}

// A server that never greets: Disconnect is offered while the client waits and ends the
// session at once; closing the window does too, and nothing is left waiting behind it.
void TestConsoleDlg::waitingLoginEnds_data()
{
    QTest::addColumn<bool>("close");
    QTest::newRow("disconnect") << false;
    QTest::newRow("close the window") << true;
}

void TestConsoleDlg::waitingLoginEnds()
{
    QFETCH(bool, close);
    ConsoleFixture f;
    // The greeting comes only after 8 s, so Connect can return sooner only if the user's action
    // ends the wait.
    f.server.delay(8000).reply("220 late");
    bool bOffered = false;
    // The timer is parented to the window and fires inside Connect's wait. It records whether
    // Disconnect was enabled at that moment, then acts.
    QTimer::singleShot(300, f.dlg.get(), [&] {
        bOffered = f.dlg->Control(IDC_DISCONNECT)->isEnabled();
        if (close)
            f.dlg->close();
        else
            f.dlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    });
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!f.Connect());
    // Well under the 8 s delay before the greeting.
    QVERIFY(timer.elapsed() < 3000);
    QVERIFY(bOffered);
    QVERIFY(!f.dlg->Ftp().IsWaiting());
    QCOMPARE(f.dlg->isVisible(), !close);
    QMap<int, bool> expected = ConsoleFixture::StartState();
    expected[IDC_FOLDER_LIST] = close; // a disconnect leaves the list as after any other
    QCOMPARE(f.Enabled(), expected);
    QVERIFY(!QApplication::overrideCursor());
    // The client sent no command at all, not even USER.
    QVERIFY(f.server.transcript().isEmpty());
}

// A reply line of nothing but tabs becomes a log line no longer than the log keeps.
void TestConsoleDlg::floodedReplyLineIsCut()
{
    ConsoleFixture f;
    f.ScriptConnect();
    // A reply line of 65000 tabs.
    f.server.expect("SITE WHO").reply("200 " + QByteArray(65000, '\t'));
    QVERIFY(f.Connect());
    f.Enter(QStringLiteral("SITE WHO"));
    QVERIFY(f.server.waitForScriptEnd());
    const QString last = f.LastLine();
    // At most kMaxLineLength characters plus one, ending in the ellipsis U+2026; the stamp and
    // reply code at the start are kept.
    QVERIFY(last.size() <= CLogModel::kMaxLineLength + 1);
    QVERIFY(last.endsWith(QChar(0x2026)));
    QVERIFY(last.contains(QStringLiteral("] 200 ")));
}

void TestConsoleDlg::alertShowsMessageBox()
{
    // Throws at a reply; the alert that follows goes on to the window.
    struct ThrowingSink : CFtpEventSink
    {
        CFtpEventSink* window = nullptr;
        void OnReply(const QByteArray&) override { throw 1; }
        void OnAlert(const QByteArray& text) override { window->OnAlert(text); }
    } sink;
    ConsoleFixture f;
    sink.window = f.dlg.get();
    QString shown;
    // A zero-delay timer runs once the message box's modal loop has started; it reads the box's
    // text and accepts it.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->text();
            box->accept();
        }
    });
    f.dlg->Ftp().SetEventSink(&sink);
    // Delivers one reply event straight to the sink, which throws.
    f.dlg->Ftp().NotifyEventSink(FTP_EVENT_REPLY, "x");
    // Detaches the local sink again once the event has been delivered.
    f.dlg->Ftp().SetEventSink(nullptr);
    QCOMPARE(shown, QStringLiteral("Exception ocurred in CFtpClient::NotifyEventSink()!"));
}

void TestConsoleDlg::aboutFromContextMenu_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("background") << QString();
    QTest::newRow("logo") << "logoLabel";
}

void TestConsoleDlg::aboutFromContextMenu()
{
    QFETCH(QString, target);
    ConsoleFixture f;
    // An empty target means the window's own background; otherwise the named child is used.
    QWidget* widget = target.isEmpty() ? f.dlg.get() : f.dlg->findChild<QWidget*>(target);
    QVERIFY(widget);

    QString menuText, aboutTitle;
    // Fires inside the context menu's loop and picks the first action. It arms a second timer
    // before pressing Return, because Return opens the about box modally and keyClick does not
    // return until the box closes; the second timer reads the box's title and escapes it.
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        menu->setActiveAction(menu->actions().value(0));
        menuText = menu->activeAction() ? menu->activeAction()->text() : QString();
        QTimer::singleShot(50, [&] {
            if (QWidget* about = QApplication::activeModalWidget()) {
                aboutTitle = about->windowTitle();
                QTest::keyClick(about, Qt::Key_Escape);
            }
        });
        QTest::keyClick(menu, Qt::Key_Return);
    });
    const QPoint pos(5, 5);
    // A mouse context-menu event at (5, 5) in the widget, sent directly so that no real click is
    // needed.
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    QCOMPARE(menuText, StringTable::Text(IDS_ABOUTBOX));
    QCOMPARE(aboutTitle, QStringLiteral("關於 Coppice"));
}

void TestConsoleDlg::adminButtons_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("passwordBox"); // what the box holds when the button is pressed
    QTest::addColumn<QString>("dialog");      // "", "account", "password" or "cancel"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("big5Session"); // the server has sent Big5 text before
    QTest::addColumn<QByteArrayList>("wire");
    QTest::addColumn<QString>("logged");

    // A null string marks a column as unused: no password typed into the box, no dialog, or no log
    // line.
    const QString none;
    QTest::newRow("list users") << IDC_LIST_USERS << none << none << none << false
                                << QByteArrayList{"SITE LISTUSER"} << "SITE LISTUSER";
    QTest::newRow("list online") << IDC_LIST_ONLINE << none << none << none << false
                                 << QByteArrayList{"SITE WHO"} << "SITE WHO";
    QTest::newRow("list ips") << IDC_LIST_IPS << none << none << none << false
                              << QByteArrayList{"SITE LISTIP"} << "SITE LISTIP";
    // In the account-name dialog, the typed name is appended to the SITE command; cancelling sends
    // nothing and logs nothing.
    QTest::newRow("delete user") << IDC_DELETE_USER << none << "account"
                                 << "bob" << false << QByteArrayList{"SITE DELUSER bob"}
                                 << "SITE DELUSER bob";
    QTest::newRow("delete user cancelled")
        << IDC_DELETE_USER << none << "cancel" << none << false << QByteArrayList{} << none;
    QTest::newRow("kick, UTF-8 session")
        << IDC_KICK_USER << none << "account" << QStringLiteral("王小明") << false
        << QByteArrayList{QStringLiteral("SITE KICK 王小明").toUtf8()}
        << QStringLiteral("SITE KICK 王小明");
    // In a Big5 session the same command goes out as CP950 bytes but is logged as Unicode text.
    QTest::newRow("kick, Big5 session")
        << IDC_KICK_USER << none << "account" << QStringLiteral("王小明") << true
        << QByteArrayList{DisplayText::EncodeCp950(QStringLiteral("SITE KICK 王小明")).value()}
        << QStringLiteral("SITE KICK 王小明");
    // The current password is what the box holds now, not what logged in.
    QTest::newRow("change password, box edited")
        << IDC_CHANGE_PASSWORD << "Box-pw-7"
        << "password"
        << "N3w-Pass9" << false << QByteArrayList{"SITE PSWD Box-pw-7 N3w-Pass9"}
        << "SITE PSWD ******** *********";
    // With the box untouched, the current password is the one ScriptConnect logged in with; 6 and
    // 9 asterisks match the lengths of the two passwords.
    QTest::newRow("change password, login password")
        << IDC_CHANGE_PASSWORD << none << "password"
        << "N3w-Pass9" << false << QByteArrayList{"SITE PSWD secret N3w-Pass9"}
        << "SITE PSWD ****** *********";
}

void TestConsoleDlg::adminButtons()
{
    QFETCH(int, button);
    QFETCH(QString, passwordBox);
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(bool, big5Session);
    QFETCH(QByteArrayList, wire);
    QFETCH(QString, logged);

    ConsoleFixture f;
    f.ScriptConnect();
    // A Big5 reply to a NOOP sent first is what makes the session Big5.
    if (big5Session)
        f.server.expect("NOOP").reply("200 " +
                                      DisplayText::EncodeCp950(QStringLiteral("好")).value());
    // The server expects each wire line in turn and accepts it with 200 ok.
    for (const QByteArray& line : wire)
        f.server.expect(line).reply("200 ok");
    QVERIFY(f.Connect());
    if (big5Session)
        f.Enter(QStringLiteral("NOOP"));
    if (!passwordBox.isNull())
        f.Type(IDC_PASSWORD, passwordBox);

    // The answer is armed before the click, because the click opens the dialog modally.
    std::unique_ptr<ModalAnswer> reply;
    if (dialog == "account" || dialog == "cancel") {
        reply = answerModal<CAccountNameDlg>([&](CAccountNameDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("accountEdit"))->setText(typed);
            dlg.findChild<QPushButton*>(dialog == "cancel" ? QStringLiteral("cancelButton")
                                                           : QStringLiteral("okButton"))
                ->click();
        });
    } else if (dialog == "password") {
        reply = answerModal<CAdminPasswordDlg>([&](CAdminPasswordDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(typed);
            dlg.findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(typed);
            dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
    }
    const QStringList before = f.texts();
    f.dlg->Control<QPushButton>(button)->click();
    QVERIFY(!reply || reply->answered());
    QVERIFY(f.server.waitForScriptEnd());
    QVERIFY2(f.server.failures().isEmpty(), qPrintable(f.server.failures().join('\n')));

    // Skips the connect script's 10 commands, as counted in connectFlow, and also the NOOP in a
    // Big5 session.
    QList<QByteArray> sent = f.server.transcript().mid(10);
    if (big5Session)
        sent.removeFirst();
    QCOMPARE(sent, wire);
    const QStringList added = f.texts().mid(before.size());
    if (logged.isNull()) {
        QVERIFY(added.isEmpty());
    } else {
        // The command is logged first, masked where it holds a password, then the reply.
        QCOMPARE(added.value(0), logged);
        QCOMPARE(f.ColorOf(logged), kGreen);
        QCOMPARE(added.value(1), QStringLiteral("200 ok"));
    }
    // The edited box is read, not written back, until the server takes a new password.
    if (!passwordBox.isNull())
        QCOMPARE(f.dlg->Control<QLineEdit>(IDC_PASSWORD)->text(),
                 button == IDC_CHANGE_PASSWORD ? typed : passwordBox);
    // Neither the new password nor the edited box's value reaches the log.
    for (const QString& line : f.texts())
        QVERIFY2(!line.contains("N3w-Pass9") && !line.contains("Box-pw-7"), qPrintable(line));
}

// In a Big5 session, typed text that Big5 cannot hold is refused before anything is sent, in
// every field, instead of going out with '?' in place of its characters.
void TestConsoleDlg::textTheSessionCannotHold_data()
{
    QTest::addColumn<int>("button"); // 0: the command line
    QTest::newRow("command line") << 0;
    QTest::newRow("administrator password") << int(IDC_CHANGE_PASSWORD);
    QTest::newRow("new account's password") << int(IDC_ADD_USER);
    QTest::newRow("new folder") << int(IDC_NEW_FOLDER);
    QTest::newRow("uploaded file's name") << int(IDC_UPLOAD);
}

void TestConsoleDlg::textTheSessionCannotHold()
{
    QFETCH(int, button);
    // Text with an emoji and ö, which this test expects the Big5 session to refuse.
    const QString typed = QStringLiteral("pw-\U0001F600-\u00F6");
    ConsoleFixture f;
    f.ScriptConnect();
    // A Big5 reply switches the session to Big5 before the field under test is tried.
    f.server.expect("NOOP").reply("200 " + DisplayText::EncodeCp950(QStringLiteral("好")).value());
    QVERIFY(f.Connect());
    f.Enter(QStringLiteral("NOOP"));
    QVERIFY(f.server.waitForScriptEnd());
    // Commands sent so far; the refused input must add none.
    const qsizetype nSent = f.server.transcript().size();

    std::unique_ptr<ModalAnswer> reply;
    QTemporaryDir local;
    std::unique_ptr<TransferAnswers> files;
    if (button == IDC_CHANGE_PASSWORD) {
        reply = answerModal<CAdminPasswordDlg>([&](CAdminPasswordDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(typed);
            dlg.findChild<QLineEdit*>(QStringLiteral("confirmEdit"))->setText(typed);
            dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
    } else if (button == IDC_ADD_USER) {
        reply = answerModal<CUserAccountDlg>([&](CUserAccountDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("accountEdit"))
                ->setText(QStringLiteral("bob"));
            dlg.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(typed);
            dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
    } else if (button == IDC_UPLOAD) {
        QVERIFY(local.isValid());
        // For an upload, the refused text is the local file's name.
        const QString path = local.filePath(typed);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        files = std::make_unique<TransferAnswers>(path);
    } else if (button == IDC_NEW_FOLDER) {
        reply = answerModal<CNewFolderDlg>([&](CNewFolderDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("folderEdit"))->setText(typed);
            dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
    }
    if (button)
        f.dlg->Control<QPushButton>(button)->click();
    else
        f.Enter(QStringLiteral("SITE MKD ") + typed);
    QVERIFY(!reply || reply->answered());
    QVERIFY(!files || files->fileAnswered());
    QTest::qWait(100);
    // After a short wait, nothing more has reached the server.
    QCOMPARE(f.server.transcript().size(), nSent);
    QCOMPARE(f.texts().last(),
             QStringLiteral("輸入的文字含有伺服器編碼（Big5）無法表示的字元，指令未送出。"));
    QCOMPARE(f.LogColor(f.LogCount() - 1), kRed);
    if (!button) // left to be mended
        QCOMPARE(f.dlg->Control<QLineEdit>(IDC_COMMAND)->text(),
                 QStringLiteral("SITE MKD ") + typed);
    // The session stays logged in after a refusal.
    QVERIFY(f.dlg->Ftp().IsLoggedIn());
}

QTEST_MAIN(TestConsoleDlg)
#include "tst_consoledlg.moc"
