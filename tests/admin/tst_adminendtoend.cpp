// Every administration button once, from the main window, against the demo server: in UTF-8
// and with the server talking CP950, whose Chinese replies must read correctly in the log.
// With COPPICE_ADMIN_LOG_DIR set, each session's log is written there.
#include "DemoServer.h"
#include "DialogAnswers.h"
#include "ModalAnswer.h"
#include "RecordingSink.h"
#include "admin/AdminCommands.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/DisplayText.h"
#include "console/LogModel.h"
#include "settings/SecuritySettings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTcpSocket>
#include <QUuid>

#include <memory>

class TestAdminEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyButton_data();
    void everyButton();
};

namespace {

QString NewPassword(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// The first line a connection from `source` gets from the server.
QByteArray FirstLineFrom(const QString& source, const QString& host, quint16 port)
{
    QTcpSocket socket;
    if (!socket.bind(QHostAddress(source)))
        return "cannot bind " + source.toLatin1();
    socket.connectToHost(host, port);
    if (!socket.waitForConnected(3000))
        return "cannot connect";
    while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
    }
    return socket.readLine().trimmed();
}

// The display column at which `field` starts in a log line; -1 when it is not there.
int ColumnOf(const QString& line, const QString& field)
{
    const qsizetype index = line.indexOf(field);
    return index < 0 ? -1 : DisplayText::DisplayWidth(line.left(index));
}

// The main window connected to the demo server as its administrator, with the handlers.
struct AdminConsole
{
    CDemoServer server;
    std::unique_ptr<CConsoleDlg> dlg;
    std::unique_ptr<CAdminCommands> admin;
    QString strAdminPassword = NewPassword("Adm-");
    qsizetype nMark = 0;

    bool Start(const QString& encoding)
    {
        server.SetEncoding(encoding);
        QString error;
        if (!server.Start(strAdminPassword, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
        dlg = std::make_unique<CConsoleDlg>();
        dlg->Ftp().SetTimeout(5000);
        dlg->show();
        admin = std::make_unique<CAdminCommands>(
            dlg->Ftp(), dlg.get(), [this] { return dlg->Connection().strPassword; },
            [this](const QString& text) { return dlg->Codec().Encode(text); });
        return Connect(strAdminPassword);
    }

    bool Connect(const QString& password)
    {
        dlg->Control<QLineEdit>(IDC_HOST)->setText(
            QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
        dlg->Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
        dlg->Control<QLineEdit>(IDC_PASSWORD)->setText(password);
        dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
        dlg->Control<QPushButton>(IDC_CONNECT)->click();
        return dlg->Ftp().IsLoggedIn();
    }

    // Runs a handler, answering its dialog when it has one; returns the log lines it added.
    QStringList Press(void (CAdminCommands::*handler)(), const Answer& answer = {})
    {
        std::unique_ptr<ModalAnswer> answered;
        if (answer)
            answered = answerModal<QDialog>(answer);
        nMark = texts().size();
        (admin.get()->*handler)();
        if (answered && !answered->answered())
            return {QStringLiteral("dialog never opened")};
        return texts().mid(nMark);
    }

    // Log lines without their time stamps.
    QStringList texts() const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] "));
        QStringList lines;
        for (int i = 0; i < dlg->LogModel()->rowCount(); ++i)
            lines << dlg->LogModel()->index(i).data().toString().remove(stamp);
        return lines;
    }

    void SaveLog(const QString& name) const
    {
        const QString dir = qEnvironmentVariable("COPPICE_ADMIN_LOG_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QFile file(QDir(dir).filePath(name + QStringLiteral(".log")));
        if (!file.open(QIODevice::WriteOnly))
            return;
        for (int i = 0; i < dlg->LogModel()->rowCount(); ++i)
            file.write(dlg->LogModel()->index(i).data().toString().toUtf8() + '\n');
    }
};

QStringList Starting(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            out << line;
    }
    return out;
}

QString Containing(const QStringList& lines, const QStringList& parts)
{
    for (const QString& line : lines) {
        bool all = true;
        for (const QString& part : parts)
            all = all && line.contains(part);
        if (all)
            return line;
    }
    return {};
}

} // namespace

void TestAdminEndToEnd::initTestCase()
{
    CConsoleApp::Configure();
    QSettings().clear();
}

void TestAdminEndToEnd::everyButton_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QStringList>("listHeader"); // LISTUSER header: home, enabled, permissions
    QTest::addColumn<QString>("added");          // part of the ADDUSER success reply

    QTest::newRow("utf-8") << "utf-8" << QStringList{"Home", "Enabled", "Permissions"}
                           << "Account erin added";
    QTest::newRow("cp950") << "cp950" << QStringList{"根目錄", "啟用", "權限"} << "已新增帳號 erin";
}

void TestAdminEndToEnd::everyButton()
{
    QFETCH(QString, encoding);
    QFETCH(QStringList, listHeader);
    QFETCH(QString, added);
    AdminConsole c;
    QVERIFY(c.Start(encoding));
    const QString home = QStringLiteral("/上傳區");
    const QString userPassword = NewPassword("Erin-");

    // Add an account that may download, create folders and list, but not upload.
    QStringList log = c.Press(
        &CAdminCommands::OnAddUser,
        fillAccount("erin", userPassword, home, {IDC_ALLOW_DOWNLOAD, IDC_ALLOW_CREATE_DIR}));
    QCOMPARE(Starting(log, "SITE ").size(), 9);
    QCOMPARE(Starting(log, "200 ").size(), 9);
    QVERIFY2(!Containing(log, {added}).isEmpty(), qPrintable(log.join('\n')));
    QVERIFY(QDir(c.server.RootDir() + home).exists());

    // The account list, its columns lined up.
    log = c.Press(&CAdminCommands::OnListUsers);
    const QString header = Containing(log, listHeader);
    const QString row = Containing(log, {"erin", home});
    QVERIFY2(!header.isEmpty() && !row.isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(ColumnOf(row, home), ColumnOf(header, listHeader[0]));
    QCOMPARE(ColumnOf(row, "true"), ColumnOf(header, listHeader[1]));
    QCOMPARE(ColumnOf(row, "download,createdir,list"), ColumnOf(header, listHeader[2]));
    QCOMPARE(ColumnOf(row, "true"), 40);

    // A second client logs in as the account: it may create a folder but not upload.
    CFtpClient second;
    RecordingSink secondSink;
    second.SetEventSink(&secondSink);
    second.SetTimeout(5000);
    QVERIFY(second.Login(c.server.Host(), QByteArray("erin"), userPassword.toUtf8(),
                         c.server.Port(), true));
    QVERIFY(second.MakeDir("made"));
    QCOMPARE(second.SendRaw("STOR probe.txt"), 550);
    QVERIFY(QDir(c.server.RootDir() + home + QStringLiteral("/made")).exists());
    QVERIFY(!QFile::exists(c.server.RootDir() + home + QStringLiteral("/probe.txt")));

    // The sessions online show it.
    log = c.Press(&CAdminCommands::OnListOnline);
    QVERIFY2(!Containing(log, {"erin", "127.0.0.1:"}).isEmpty(), qPrintable(log.join('\n')));

    // Disable the account: a new login is refused. The editor opens with its settings, read
    // first; the home folder shown is sent back as it is.
    log = c.Press(&CAdminCommands::OnEditUser,
                  typeNameThen("erin", fillAccount("erin", "", home, {IDC_ACCOUNT_DISABLED})));
    QCOMPARE(Starting(log, "SITE ").size(), 10);
    QCOMPARE(Starting(log, "SITE ").mid(0, 2),
             (QStringList{"SITE DESCUSER erin", "SITE SETATTR erin enable false"}));
    QVERIFY(log.contains("SITE SETATTR erin allow_download true"));
    QVERIFY(log.contains("SITE SETATTR erin allow_createdir true"));
    QCOMPARE(Starting(log, "200 ").size(), 10);
    {
        CFtpClient third;
        RecordingSink thirdSink;
        third.SetEventSink(&thirdSink);
        QVERIFY(!third.Login(c.server.Host(), QByteArray("erin"), userPassword.toUtf8(),
                             c.server.Port(), true));
        QCOMPARE(thirdSink.Errors(), QByteArrayList{"Failed to login."});
    }

    // Its attributes say so.
    log = c.Press(&CAdminCommands::OnUserProperties, typeName("erin"));
    const QString enableRow = Containing(log, {"enable ", "false"});
    QVERIFY2(!enableRow.isEmpty(), qPrintable(log.join('\n')));
    QCOMPARE(ColumnOf(enableRow, "false"), 20);

    // Kick the session that is still open.
    log = c.Press(&CAdminCommands::OnKickUser, typeName("erin"));
    QCOMPARE(Starting(log, "200 ").size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!second.IsLoggedIn(), 5000);
    QVERIFY(secondSink.Events().contains("R:Connection with server closed."));

    // Block an address: a connection from it is refused, and accepted again once unblocked.
    log = c.Press(&CAdminCommands::OnAddIp, typeAddress("127.0.0.2"));
    QCOMPARE(Starting(log, "SITE ADDIP 127.0.0.2").size(), 1);
    QCOMPARE(Starting(log, "200 ").size(), 1);
    QVERIFY(FirstLineFrom("127.0.0.2", c.server.Host(), c.server.Port()).startsWith("421 "));
    log = c.Press(&CAdminCommands::OnListIps);
    QVERIFY2(!Containing(log, {"127.0.0.2"}).isEmpty(), qPrintable(log.join('\n')));
    log = c.Press(&CAdminCommands::OnDeleteIp, typeAddress("127.0.0.2"));
    QCOMPARE(Starting(log, "200 ").size(), 1);
    QVERIFY(FirstLineFrom("127.0.0.2", c.server.Host(), c.server.Port()).startsWith("220"));

    log = c.Press(&CAdminCommands::OnDeleteUser, typeName("erin"));
    QCOMPARE(Starting(log, "SITE DELUSER erin").size(), 1);
    QCOMPARE(Starting(log, "200 ").size(), 1);

    // A new administrator password: masked in the log, never in the command line, and the
    // next login needs it.
    const QString newAdminPassword = NewPassword("New-");
    log = c.Press(&CAdminCommands::OnChangePassword, typeNewPassword(newAdminPassword));
    QCOMPARE(Starting(log, "SITE PSWD "),
             QStringList{QStringLiteral("SITE PSWD ") + QString(c.strAdminPassword.size(), '*') +
                         ' ' + QString(newAdminPassword.size(), '*')});
    QCOMPARE(Starting(log, "200 ").size(), 1);
    QVERIFY(c.dlg->Control<QLineEdit>(IDC_COMMAND)->text().isEmpty());
    QCOMPARE(c.dlg->Connection().strPassword, c.strAdminPassword); // the window keeps the old one
    c.dlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    QVERIFY(!c.dlg->Ftp().IsLoggedIn());
    QVERIFY(c.Connect(newAdminPassword));

    // No secret ever shows, and every reply reads as text.
    c.SaveLog(QStringLiteral("admin-") + encoding);
    for (const QString& line : c.texts()) {
        QVERIFY2(!line.contains(c.strAdminPassword) && !line.contains(newAdminPassword) &&
                     !line.contains(userPassword),
                 qPrintable(line));
        QVERIFY2(!line.contains(QChar::ReplacementCharacter), qPrintable(line));
    }
}

QTEST_MAIN(TestAdminEndToEnd)
#include "tst_adminendtoend.moc"
