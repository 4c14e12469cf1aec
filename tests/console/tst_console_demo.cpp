/*
 * Drives the console window end to end against a real demo server. It seeds the server's root with
 * a folder and a file, starts the server with a password, fills in the connection fields and
 * clicks Connect. It then reads the window's log model to check the listing, a typed SITE WHO and
 * the disconnect. Apart from IsLoggedIn, every check goes through the dialog's controls and log,
 * not the client directly.
 */
#include "DemoServer.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/LogModel.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

// The main window against the demo server, end to end.
class TestConsoleDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void connectListWhoDisconnect();
};

void TestConsoleDemo::initTestCase()
{
    CConsoleApp::Configure();
    // Wipes stored settings so the window opens with no remembered host or account.
    QSettings().clear();
}

void TestConsoleDemo::connectListWhoDisconnect()
{
    CDemoServer server;
    // A folder and a file in the root, so the listing after login holds both kinds of entry
    // checked below.
    QVERIFY(QDir(server.RootDir()).mkpath(QStringLiteral("pub")));
    QFile file(server.RootDir() + QStringLiteral("/readme.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("hello\n");
    file.close();
    QString error;
    QVERIFY2(server.Start(QStringLiteral("Demo-pw-42"), &error), qPrintable(error));

    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    CConsoleDlg dlg;
    dlg.Ftp().SetTimeout(5000);
    dlg.show();
    dlg.Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(QStringLiteral("Demo-pw-42"));
    dlg.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    // On failure, the server's standard error is printed as the reason.
    QVERIFY2(dlg.Ftp().IsLoggedIn(), qPrintable(server.StandardError()));
    QVERIFY(!dlg.Control(IDC_CONNECT)->isEnabled());

    // Snapshot of every log row as text, taken afresh on each call so that later lines are seen.
    auto lines = [&dlg] {
        QStringList all;
        for (int i = 0; i < dlg.LogModel()->rowCount(); ++i)
            all << dlg.LogModel()->index(i).data().toString();
        return all;
    };
    auto has = [&](const QString& needle) {
        for (const QString& line : lines())
            if (line.contains(needle))
                return true;
        return false;
    };
    // Listing lines are logged with the "->  " prefix.
    QVERIFY(has(QStringLiteral("->  ")) && has(QStringLiteral(" readme.txt")));
    QVERIFY(has(QStringLiteral(" pub")));
    // The login password must not appear in any log line.
    QVERIFY(!has(QStringLiteral("Demo-pw-42")));

    auto* edit = dlg.Control<QLineEdit>(IDC_COMMAND);
    edit->setText(QStringLiteral("SITE WHO"));
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(has(QStringLiteral("] SITE WHO")));
    // The connected user's name appears in the reply, and the last log line is the final 200
    // reply; on failure the whole log is printed.
    QVERIFY2(has(QStringLiteral("admin")) && lines().last().contains(QStringLiteral("] 200")),
             qPrintable(lines().join('\n')));

    dlg.Control<QPushButton>(IDC_DISCONNECT)->click();
    QVERIFY(!dlg.Ftp().IsLoggedIn());
    QVERIFY(has(QStringLiteral("] QUIT")));
    QVERIFY(dlg.Control(IDC_CONNECT)->isEnabled());
    QVERIFY(!dlg.Control(IDC_SEND)->isEnabled());
}

QTEST_MAIN(TestConsoleDemo)
#include "tst_console_demo.moc"
