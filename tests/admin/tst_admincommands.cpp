// The eleven administration handlers on the wire: each one's dialog is answered like a user
// would, and the scripted server's transcript and the client's events are checked.
#include "DialogAnswers.h"
#include "ModalAnswer.h"
#include "ScriptedSession.h"
#include "admin/AdminCommands.h"

#include <QTest>

using Handler = std::function<void(CAdminCommands&)>; // Answer null: the handler opens no dialog
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Answer)

class TestAdminCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void flows_data();
    void flows();
    void cancel_data();
    void cancel();
    void changePasswordMasked();
    void refusedCharacters_data();
    void refusedCharacters();
    void refusedAddStops_data();
    void refusedAddStops();
    void encoderIsUsed();
};

namespace {

// A client logged in to a scripted server that answers each expected line with "200 ok".
struct AdminSession
{
    ScriptedSession s;
    QString strAdminPassword = QStringLiteral("Adm1n-pw");
    CAdminCommands admin{s.client, nullptr, [this] { return strAdminPassword; }};

    bool Start(const QByteArrayList& lines)
    {
        s.ScriptLogin();
        for (const QByteArray& line : lines)
            s.server.expect(line).reply("200 ok");
        s.server.expect("NOOP").reply("200 ok");
        return s.Login();
    }

    // Runs the handler, answering its dialog; false when an expected dialog never came.
    bool Run(const Handler& handler, const Answer& answer)
    {
        std::unique_ptr<ModalAnswer> answered;
        if (answer)
            answered = answerModal<QDialog>(answer);
        handler(admin);
        return !answer || answered->answered();
    }

    // What reached the wire after the login, up to a closing NOOP that proves the rest.
    QList<QByteArray> Sent()
    {
        s.client.SendRaw("NOOP");
        QList<QByteArray> lines = s.AfterLogin();
        if (!lines.isEmpty() && lines.last() == "NOOP")
            lines.removeLast();
        return lines;
    }

    QByteArrayList Commands() const
    {
        QByteArrayList out;
        for (const QByteArray& e : s.sink.Events()) {
            if (e.startsWith("C:") && e != "C:NOOP")
                out.append(e.mid(2));
        }
        return out;
    }
};

const QByteArrayList kAddBobLines = {
    "SITE ADDUSER bob pw1",
    "SITE SETATTR bob home ",
    "SITE SETATTR bob allow_download false",
    "SITE SETATTR bob enable_pswd false",
    "SITE SETATTR bob allow_upload false",
    "SITE SETATTR bob allow_delete false",
    "SITE SETATTR bob allow_rename false",
    "SITE SETATTR bob allow_createdir false",
    "SITE SETATTR bob allow_list true",
};

const QByteArrayList kEditDisabledLines = {
    "SITE SETATTR bob enable false",          "SITE SETATTR bob enable_pswd false",
    "SITE SETATTR bob allow_download false",  "SITE SETATTR bob allow_upload false",
    "SITE SETATTR bob allow_delete false",    "SITE SETATTR bob allow_rename false",
    "SITE SETATTR bob allow_createdir false", "SITE SETATTR bob allow_list true",
};

} // namespace

void TestAdminCommands::flows_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("logged"); // as the client reports them; empty: = lines

    QTest::newRow("add, empty home")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw1", "", {}) << kAddBobLines
        << (QByteArrayList{"SITE ADDUSER bob ***", "SITE SETATTR bob home"} + kAddBobLines.mid(2));
    QTest::newRow("edit, disabled") << Handler(&CAdminCommands::OnEditUser)
                                    << fillAccount("bob", "", "", {IDC_ACCOUNT_DISABLED})
                                    << kEditDisabledLines << QByteArrayList{};
    QByteArrayList withPassword = kEditDisabledLines;
    withPassword[0] = "SITE SETATTR bob enable true";
    QTest::newRow("edit, password first")
        << Handler(&CAdminCommands::OnEditUser) << fillAccount("bob", "s3cret", "", {})
        << (QByteArrayList{"SITE SETATTR bob password s3cret"} + withPassword)
        << (QByteArrayList{"SITE SETATTR bob password ******"} + withPassword);
    QTest::newRow("edit, home and permissions")
        << Handler(&CAdminCommands::OnEditUser)
        << fillAccount("ann", "", "/pub", {IDC_ALLOW_UPLOAD, IDC_ALLOW_LIST})
        << QByteArrayList{"SITE SETATTR ann enable true",
                          "SITE SETATTR ann enable_pswd false",
                          "SITE SETATTR ann home /pub",
                          "SITE SETATTR ann allow_download false",
                          "SITE SETATTR ann allow_upload true",
                          "SITE SETATTR ann allow_delete false",
                          "SITE SETATTR ann allow_rename false",
                          "SITE SETATTR ann allow_createdir false",
                          "SITE SETATTR ann allow_list false"}
        << QByteArrayList{};
    QTest::newRow("add anonymous")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("", "", "", {IDC_ACCOUNT_ANONYMOUS})
        << QByteArrayList{"SITE ADDUSER anonymous ",
                          "SITE SETATTR anonymous home ",
                          "SITE SETATTR anonymous allow_download false",
                          "SITE SETATTR anonymous enable_pswd false",
                          "SITE SETATTR anonymous allow_upload false",
                          "SITE SETATTR anonymous allow_delete false",
                          "SITE SETATTR anonymous allow_rename false",
                          "SITE SETATTR anonymous allow_createdir false",
                          "SITE SETATTR anonymous allow_list true"}
        << QByteArrayList{"SITE ADDUSER anonymous ",
                          "SITE SETATTR anonymous home",
                          "SITE SETATTR anonymous allow_download false",
                          "SITE SETATTR anonymous enable_pswd false",
                          "SITE SETATTR anonymous allow_upload false",
                          "SITE SETATTR anonymous allow_delete false",
                          "SITE SETATTR anonymous allow_rename false",
                          "SITE SETATTR anonymous allow_createdir false",
                          "SITE SETATTR anonymous allow_list true"};

    const struct
    {
        const char* name;
        void (CAdminCommands::*handler)();
        const char* command;
    } named[] = {{"deluser", &CAdminCommands::OnDeleteUser, "SITE DELUSER "},
                 {"descuser", &CAdminCommands::OnUserProperties, "SITE DESCUSER "},
                 {"kick", &CAdminCommands::OnKickUser, "SITE KICK "}};
    for (const auto& row : named) {
        QTest::addRow("%s carol", row.name)
            << Handler(row.handler) << typeName("carol")
            << QByteArrayList{QByteArray(row.command) + "carol"} << QByteArrayList{};
        QTest::addRow("%s empty", row.name)
            << Handler(row.handler) << typeName("") << QByteArrayList{QByteArray(row.command)}
            << QByteArrayList{QByteArray(row.command).trimmed()};
    }
    const struct
    {
        const char* name;
        void (CAdminCommands::*handler)();
        const char* command;
    } addresses[] = {{"addip", &CAdminCommands::OnAddIp, "SITE ADDIP "},
                     {"delip", &CAdminCommands::OnDeleteIp, "SITE DELIP "}};
    for (const auto& row : addresses) {
        QTest::addRow("%s typed", row.name)
            << Handler(row.handler) << typeAddress("192.168.1.20")
            << QByteArrayList{QByteArray(row.command) + "192.168.1.20"} << QByteArrayList{};
    }
    QTest::newRow("listuser") << Handler(&CAdminCommands::OnListUsers) << Answer()
                              << QByteArrayList{"SITE LISTUSER"} << QByteArrayList{};
    QTest::newRow("who") << Handler(&CAdminCommands::OnListOnline) << Answer()
                         << QByteArrayList{"SITE WHO"} << QByteArrayList{};
    QTest::newRow("listip") << Handler(&CAdminCommands::OnListIps) << Answer()
                            << QByteArrayList{"SITE LISTIP"} << QByteArrayList{};
}

void TestAdminCommands::flows()
{
    QFETCH(Handler, handler);
    QFETCH(Answer, answer);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArrayList, logged);
    AdminSession session;
    QVERIFY(session.Start(lines));
    QVERIFY(session.Run(handler, answer));
    QCOMPARE(session.Sent(), lines);
    QCOMPARE(session.Commands(), logged.isEmpty() ? lines : logged);
    QVERIFY(session.s.sink.Errors().isEmpty());
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::cancel_data()
{
    QTest::addColumn<Handler>("handler");

    QTest::newRow("change password") << Handler(&CAdminCommands::OnChangePassword);
    QTest::newRow("add") << Handler(&CAdminCommands::OnAddUser);
    QTest::newRow("edit") << Handler(&CAdminCommands::OnEditUser);
    QTest::newRow("delete") << Handler(&CAdminCommands::OnDeleteUser);
    QTest::newRow("properties") << Handler(&CAdminCommands::OnUserProperties);
    QTest::newRow("kick") << Handler(&CAdminCommands::OnKickUser);
    QTest::newRow("add ip") << Handler(&CAdminCommands::OnAddIp);
    QTest::newRow("delete ip") << Handler(&CAdminCommands::OnDeleteIp);
}

void TestAdminCommands::cancel()
{
    QFETCH(Handler, handler);
    AdminSession session;
    QVERIFY(session.Start({}));
    QVERIFY(session.Run(handler, pressCancel()));
    QCOMPARE(session.Sent(), QList<QByteArray>());
    QVERIFY(session.Commands().isEmpty());
}

void TestAdminCommands::changePasswordMasked()
{
    AdminSession session;
    QVERIFY(session.Start({"SITE PSWD Adm1n-pw N3w-Pass9"}));
    QVERIFY(session.Run(&CAdminCommands::OnChangePassword, typeNewPassword("N3w-Pass9")));
    QCOMPARE(session.Sent(), QList<QByteArray>{"SITE PSWD Adm1n-pw N3w-Pass9"});
    QCOMPARE(session.Commands(), QByteArrayList{"SITE PSWD ******** *********"});
    for (const QByteArray& event : session.s.sink.Events())
        QVERIFY2(!event.contains("Adm1n") && !event.contains("N3w"), event.constData());
    // The current password is read when the command is built, not kept from before.
    QCOMPARE(session.strAdminPassword, QStringLiteral("Adm1n-pw"));
}

void TestAdminCommands::refusedCharacters_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QByteArrayList>("lines");

    // A line break in an account name is white space, which the dialog refuses first.
    QTest::newRow("deluser CRLF") << Handler(&CAdminCommands::OnDeleteUser)
                                  << typeName("bob\r\nDELE x") << 0 << QByteArrayList{};
    QTest::newRow("kick LF") << Handler(&CAdminCommands::OnKickUser) << typeName("a\nSITE WHO") << 0
                             << QByteArrayList{};
    QTest::newRow("descuser NUL") << Handler(&CAdminCommands::OnUserProperties)
                                  << typeName(QStringLiteral("bob") + QChar(0) + "x") << 1
                                  << QByteArrayList{};
    // One refused line stops the whole account change: nothing half done, and no attribute
    // lines for an add that never went out.
    QTest::newRow("add, CR in the name")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("x\ry", "pw", "", {}) << 0
        << QByteArrayList{};
    QTest::newRow("add, LF in the password of an existing name")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw\nQUIT", "/", {}) << 1
        << QByteArrayList{};
    QTest::newRow("add, CRLF in the home folder")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw", "/a\r\nDELE x", {}) << 1
        << QByteArrayList{};
    QTest::newRow("edit, LF in the password")
        << Handler(&CAdminCommands::OnEditUser) << fillAccount("bob", "pw\nQUIT", "", {}) << 1
        << QByteArrayList{};
}

void TestAdminCommands::refusedCharacters()
{
    QFETCH(Handler, handler);
    QFETCH(Answer, answer);
    QFETCH(int, refusals);
    QFETCH(QByteArrayList, lines);
    AdminSession session;
    QVERIFY(session.Start(lines));
    QVERIFY(session.Run(handler, answer));
    QCOMPARE(session.Sent(), lines);
    QCOMPARE(session.s.sink.Errors(),
             QByteArrayList(refusals, QByteArray("Invalid character in command")));
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::refusedAddStops_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("lines"); // sent
    QTest::newRow("name taken") << QByteArray("550 Account bob already exists.") << 1;
    QTest::newRow("not allowed") << QByteArray("530 Not logged in.") << 1;
    QTest::newRow("added") << QByteArray("200 Account bob added.") << 9;
}

void TestAdminCommands::refusedAddStops()
{
    // Eight attribute lines after a refused add would rewrite the account that has the name.
    QFETCH(QByteArray, reply);
    QFETCH(int, lines);
    AdminSession session;
    session.s.ScriptLogin();
    session.s.server.expect("SITE ADDUSER bob pw").reply(reply);
    for (int i = 1; i < lines; ++i)
        session.s.server.expectAny().reply("200 ok");
    session.s.server.expect("NOOP").reply("200 ok");
    QVERIFY(session.s.Login());
    QVERIFY(session.Run(&CAdminCommands::OnAddUser, fillAccount("bob", "pw", "/", {})));
    QCOMPARE(session.Sent().size(), lines);
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::encoderIsUsed()
{
    ScriptedSession s;
    CAdminCommands admin(
        s.client, nullptr, [] { return QString(); },
        [](const QString& text) { return text.toLatin1(); });
    CAdminCommands utf8(s.client, nullptr, [] { return QString(); });
    s.ScriptLogin();
    s.server.expect("SITE DELUSER caf\xe9").reply("200 ok");
    s.server.expect("SITE DELUSER caf\xc3\xa9").reply("200 ok");
    QVERIFY(s.Login());
    for (CAdminCommands* handlers : {&admin, &utf8}) {
        auto answered = answerModal<QDialog>(typeName(QStringLiteral("café")));
        handlers->OnDeleteUser();
        QVERIFY(answered->answered());
    }
    QCOMPARE(s.AfterLogin(),
             (QList<QByteArray>{"SITE DELUSER caf\xe9", "SITE DELUSER caf\xc3\xa9"}));
}

QTEST_MAIN(TestAdminCommands)
#include "tst_admincommands.moc"
