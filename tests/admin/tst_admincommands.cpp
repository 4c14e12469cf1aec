// The eleven administration handlers on the wire: each one's dialog is answered like a user
// would, and the scripted server's transcript and the client's events are checked.
#include "DialogAnswers.h"
#include "ModalAnswer.h"
#include "ScriptedSession.h"
#include "admin/AdminCommands.h"

#include <QTest>

using Handler = std::function<void(CAdminCommands&)>; // Answer null: the handler opens no dialog
// Handler and Answer become QTest column types, so a row can name the handler to run and the way
// its dialog is answered.
Q_DECLARE_METATYPE(Handler)
Q_DECLARE_METATYPE(Answer)

class TestAdminCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot fills the rows that the slot of the same name then runs once each.
    void flows_data();
    void flows();
    void cancel_data();
    void cancel();
    void changePasswordMasked();
    void refusedCharacters_data();
    void refusedCharacters();
    void editReadsCurrentSettings_data();
    void editReadsCurrentSettings();
    void passwordChangedOnlyWhenTaken_data();
    void passwordChangedOnlyWhenTaken();
    void refusedAddStops_data();
    void refusedAddStops();
    void encoderIsUsed();
};

namespace {

// A client logged in to a scripted server that answers each expected line with "200 ok".
struct AdminSession
{
    ScriptedSession s;
    // This is the admin password the handlers are given. changePasswordMasked checks that it still
    // holds this value afterwards.
    QString strAdminPassword = QStringLiteral("Adm1n-pw");
    // Declared last, so the client and the password it refers to are built first. The lambda reads
    // strAdminPassword on each call, so it always gives the current value.
    CAdminCommands admin{s.client, nullptr, [this] { return strAdminPassword; }};

    // Scripts the login, then one "200 ok" for each expected line in the order the handler must
    // send them, then the NOOP that Sent always adds at the end.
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
        // The answer is armed before the handler is called, because the handler's dialog is modal
        // and the call does not return until that dialog is answered.
        std::unique_ptr<ModalAnswer> answered;
        if (answer)
            answered = answerModal<QDialog>(answer);
        handler(admin);
        // A null answer means no dialog was expected, so there is nothing to check.
        return !answer || answered->answered();
    }

    // What reached the wire after the login, up to a closing NOOP that proves the rest.
    QList<QByteArray> Sent()
    {
        s.client.SendRaw("NOOP");
        QList<QByteArray> lines = s.AfterLogin();
        // The closing NOOP is dropped, so the rows compare only the handler's own lines.
        if (!lines.isEmpty() && lines.last() == "NOOP")
            lines.removeLast();
        return lines;
    }

    // These are the commands as the client logged them, from events starting with "C:" with the
    // prefix cut. This is where masking shows, for example "SITE ADDUSER bob ***", which the wire
    // lines never have.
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

// The lines OnAddUser sends for bob with password pw1, an empty home and default rights; they
// match AddUser's output in the builder test.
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

// bob as the server describes him: enabled, may download, upload and list.
const QByteArrayList kDescribeBob = {
    "200-Attributes of bob:",  " Attribute\tValue",    " home\t/bob",
    " enable\ttrue",           " enable_pswd\tfalse",  " allow_download\ttrue",
    " allow_upload\ttrue",     " allow_delete\tfalse", " allow_rename\tfalse",
    " allow_createdir\tfalse", " allow_list\ttrue",    "200 End of attributes.",
};

// The lines of an edit of bob that changes nothing but the rights named.
QByteArrayList EditBobLines(const QMap<QByteArray, QByteArray>& changed)
{
    // Builds one line per attribute, in the order an edit sends them. changed overrides a value by
    // attribute name: {allow_delete: true} turns the sixth line into "SITE SETATTR bob
    // allow_delete true".
    QByteArrayList lines;
    // The values match kDescribeBob, so an edit that changes nothing sends bob's settings back as
    // read, home included.
    const QList<std::pair<QByteArray, QByteArray>> kValues = {
        {"enable", "true"},         {"enable_pswd", "false"},     {"home", "/bob"},
        {"allow_download", "true"}, {"allow_upload", "true"},     {"allow_delete", "false"},
        {"allow_rename", "false"},  {"allow_createdir", "false"}, {"allow_list", "true"}};
    for (const auto& [name, value] : kValues)
        lines << "SITE SETATTR bob " + name + ' ' + changed.value(name, value);
    return lines;
}

} // namespace

void TestAdminCommands::flows_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArrayList>("logged"); // as the client reports them; empty: = lines

    // The log masks the password as *** and shows the home line without its trailing space, while
    // the wire keeps both as typed.
    QTest::newRow("add, empty home")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw1", "", {}) << kAddBobLines
        << (QByteArrayList{"SITE ADDUSER bob ***", "SITE SETATTR bob home"} + kAddBobLines.mid(2));
    // Ticking the anonymous box fills the name. The empty password is logged as sent, with no
    // mask, but the log still drops the home line's trailing space.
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

    // These handlers take one account name, which each row types into the name dialog.
    const struct
    {
        const char* name;
        void (CAdminCommands::*handler)();
        const char* command;
    } named[] = {{"deluser", &CAdminCommands::OnDeleteUser, "SITE DELUSER "},
                 {"descuser", &CAdminCommands::OnUserProperties, "SITE DESCUSER "},
                 {"kick", &CAdminCommands::OnKickUser, "SITE KICK "}};
    // Each handler gets two rows. A typed name is logged exactly as sent, shown by the empty
    // logged column. An empty name is sent with its trailing space but logged trimmed.
    for (const auto& row : named) {
        QTest::addRow("%s carol", row.name)
            << Handler(row.handler) << typeName("carol")
            << QByteArrayList{QByteArray(row.command) + "carol"} << QByteArrayList{};
        QTest::addRow("%s empty", row.name)
            << Handler(row.handler) << typeName("") << QByteArrayList{QByteArray(row.command)}
            << QByteArrayList{QByteArray(row.command).trimmed()};
    }
    // These handlers take one address typed into their dialog.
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
    // The listing handlers open no dialog, so the Answer is null and Run checks nothing.
    QTest::newRow("listuser") << Handler(&CAdminCommands::OnListUsers) << Answer()
                              << QByteArrayList{"SITE LISTUSER"} << QByteArrayList{};
    QTest::newRow("who") << Handler(&CAdminCommands::OnListOnline) << Answer()
                         << QByteArrayList{"SITE WHO"} << QByteArrayList{};
    QTest::newRow("listip") << Handler(&CAdminCommands::OnListIps) << Answer()
                            << QByteArrayList{"SITE LISTIP"} << QByteArrayList{};
}

// Each row gets a fresh session and is checked four ways: the wire lines, the logged commands, the
// client's errors and the server script's mismatches.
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
    // An empty logged column means the client logs exactly what it sent.
    QCOMPARE(session.Commands(), logged.isEmpty() ? lines : logged);
    QVERIFY(session.s.sink.Errors().isEmpty());
    QCOMPARE(session.s.server.failures(), QStringList());
}

// Lists every handler that opens a dialog; the three listing handlers have nothing to cancel.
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
    // Nothing is scripted beyond the login and the NOOP, so any line a cancelled handler sent
    // would be out of script.
    QVERIFY(session.Start({}));
    QVERIFY(session.Run(handler, pressCancel()));
    // After a cancel, both the wire and the log must stay empty.
    QCOMPARE(session.Sent(), QList<QByteArray>());
    QVERIFY(session.Commands().isEmpty());
}

void TestAdminCommands::changePasswordMasked()
{
    AdminSession session;
    // The old password in the line comes from the getter, Adm1n-pw, when the command is built.
    QVERIFY(session.Start({"SITE PSWD Adm1n-pw N3w-Pass9"}));
    QVERIFY(session.Run(&CAdminCommands::OnChangePassword, typeNewPassword("N3w-Pass9")));
    QCOMPARE(session.Sent(), QList<QByteArray>{"SITE PSWD Adm1n-pw N3w-Pass9"});
    // The log masks each password with one star per character: 8 for Adm1n-pw and 9 for N3w-Pass9.
    QCOMPARE(session.Commands(), QByteArrayList{"SITE PSWD ******** *********"});
    // No event of any kind may hold even part of either password.
    for (const QByteArray& event : session.s.sink.Events())
        QVERIFY2(!event.contains("Adm1n") && !event.contains("N3w"), event.constData());
    // The current password is read when the command is built, not kept from before.
    QCOMPARE(session.strAdminPassword, QStringLiteral("Adm1n-pw"));
}

void TestAdminCommands::refusedCharacters_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<Answer>("answer");
    // The number of "Invalid character in command" errors the client must report.
    QTest::addColumn<int>("refusals");
    QTest::addColumn<QByteArrayList>("lines");

    // A line break in an account name is white space, which the dialog refuses first.
    QTest::newRow("deluser CRLF") << Handler(&CAdminCommands::OnDeleteUser)
                                  << typeName("bob\r\nDELE x") << 0 << QByteArrayList{};
    // Zero refusals and nothing sent: the command never reaches the client.
    QTest::newRow("kick LF") << Handler(&CAdminCommands::OnKickUser) << typeName("a\nSITE WHO") << 0
                             << QByteArrayList{};
    // A NUL is not white space, so the dialog accepts it and the client refuses the line instead:
    // one error, and nothing sent.
    QTest::newRow("descuser NUL") << Handler(&CAdminCommands::OnUserProperties)
                                  << typeName(QStringLiteral("bob") + QChar(0) + "x") << 1
                                  << QByteArrayList{};
    // One refused line stops the whole account change: nothing half done, and no attribute
    // lines for an add that never went out.
    QTest::newRow("add, CR in the name")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("x\ry", "pw", "", {}) << 0
        << QByteArrayList{};
    // The name is valid and only the password is bad, yet even the SITE ADDUSER line is held back.
    QTest::newRow("add, LF in the password of an existing name")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw\nQUIT", "/", {}) << 1
        << QByteArrayList{};
    // The bad home would be sent after the add line, yet the add is held back too.
    QTest::newRow("add, CRLF in the home folder")
        << Handler(&CAdminCommands::OnAddUser) << fillAccount("bob", "pw", "/a\r\nDELE x", {}) << 1
        << QByteArrayList{};
}

void TestAdminCommands::refusedCharacters()
{
    QFETCH(Handler, handler);
    QFETCH(Answer, answer);
    QFETCH(int, refusals);
    QFETCH(QByteArrayList, lines);
    AdminSession session;
    // lines is empty in every row, so the server expects only the login and the NOOP.
    QVERIFY(session.Start(lines));
    QVERIFY(session.Run(handler, answer));
    QCOMPARE(session.Sent(), lines);
    // The client must report exactly refusals copies of its error, and none for the rows the
    // dialog stopped itself.
    QCOMPARE(session.s.sink.Errors(),
             QByteArrayList(refusals, QByteArray("Invalid character in command")));
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::editReadsCurrentSettings_data()
{
    QTest::addColumn<QByteArrayList>("description"); // the reply to SITE DESCUSER bob
    QTest::addColumn<QString>("password");           // typed in the editor
    QTest::addColumn<QList<int>>("clicks");          // boxes clicked in the editor
    QTest::addColumn<QByteArrayList>("lines");       // sent after the DESCUSER line
    QTest::addColumn<QString>("box");                // part of the refusal; empty: none

    // A click toggles the value read from the description: delete was false, so it is sent as
    // true, and every other right goes back as read.
    QTest::newRow("one right ticked, the others as they were")
        << kDescribeBob << QString() << QList<int>{IDC_ALLOW_DELETE}
        << EditBobLines({{"allow_delete", "true"}}) << QString();
    // Upload was true, so the click clears it.
    QTest::newRow("one right cleared") << kDescribeBob << QString() << QList<int>{IDC_ALLOW_UPLOAD}
                                       << EditBobLines({{"allow_upload", "false"}}) << QString();
    QByteArrayList disabled = kDescribeBob;
    // Index 3 is the enable line of kDescribeBob.
    disabled[3] = " enable\tfalse";
    QTest::newRow("a disabled account stays disabled")
        << disabled << QString() << QList<int>{} << EditBobLines({{"enable", "false"}})
        << QString();
    // A typed password adds its own line ahead of enable; every other line is bob's as read.
    QTest::newRow("password typed goes first")
        << kDescribeBob << QStringLiteral("s3cret") << QList<int>{}
        << (QByteArrayList{"SITE SETATTR bob password s3cret"} + EditBobLines({})) << QString();
    QByteArrayList chinese = kDescribeBob;
    chinese[1] = " \xc4\xdd\xa9\xca\t\xad\xc8"; // 屬性, 值 in Big5
    // A header line that differs from the English one still counts as the attribute table, so the
    // edit goes on as it does with kDescribeBob.
    QTest::newRow("Chinese header")
        << chinese << QString() << QList<int>{} << EditBobLines({}) << QString();
    // A 550 reply to DESCUSER sends no SETATTR line; instead a box must show the server's text and
    // the account name.
    QTest::newRow("no such account")
        << QByteArrayList{"550 No account named bob."} << QString() << QList<int>{}
        << QByteArrayList{} << QStringLiteral("No account named bob.");
    QByteArrayList missing = kDescribeBob;
    // Index 10 is allow_list. Without it the settings read back are incomplete, so the edit stops
    // with the refusal box.
    missing.removeAt(10); // allow_list
    QTest::newRow("a right missing from the description")
        << missing << QString() << QList<int>{} << QByteArrayList{} << QStringLiteral("全部設定");
    // A 200 reply that holds no table is refused the same way.
    QTest::newRow("not a table") << QByteArrayList{"200 bob is fine."} << QString() << QList<int>{}
                                 << QByteArrayList{} << QStringLiteral("全部設定");
    // A line break typed in the password stops the whole edit.
    QTest::newRow("LF in the password") << kDescribeBob << QStringLiteral("pw\nQUIT")
                                        << QList<int>{} << QByteArrayList{} << QString();
}

void TestAdminCommands::editReadsCurrentSettings()
{
    QFETCH(QByteArrayList, description);
    QFETCH(QString, password);
    QFETCH(QList<int>, clicks);
    QFETCH(QByteArrayList, lines);
    QFETCH(QString, box);
    AdminSession session;
    // This script is built by hand: DESCUSER gets the description lines as its reply, then each
    // expected SETATTR line gets "200 ok".
    session.s.ScriptLogin();
    session.s.server.expect("SITE DESCUSER bob");
    for (const QByteArray& line : description)
        session.s.server.reply(line);
    for (const QByteArray& line : lines)
        session.s.server.expect(line).reply("200 ok");
    session.s.server.expect("NOOP").reply("200 ok");
    QVERIFY(session.s.Login());

    Account shown;
    QString boxText;
    // One answerer handles both outcomes: a message box is read and closed, and an editor is
    // filled in and confirmed.
    const auto answered = answerModal<QDialog>([&](QDialog& dlg) {
        if (auto* message = qobject_cast<QMessageBox*>(&dlg)) {
            boxText = message->text();
            message->close();
            return;
        }
        auto* editor = qobject_cast<CUserAccountDlg*>(&dlg);
        // Any dialog other than a message box must be the account editor.
        QVERIFY(editor);
        // The name is the one read; it cannot be changed to another account's.
        QVERIFY(editor->Control<QLineEdit>(IDC_ACCOUNT)->isReadOnly());
        editor->Control<QLineEdit>(IDC_ACCOUNT_PASSWORD)->setText(password);
        // Each click toggles a box from the value the editor loaded.
        for (int id : clicks)
            editor->Control<QCheckBox>(id)->click();
        clickOk(dlg);
    });
    // Called with the name, so the row begins at the DESCUSER read.
    session.admin.EditUser(QStringLiteral("bob"));
    QVERIFY(answered->answered());
    QCOMPARE(session.Sent(), QList<QByteArray>{"SITE DESCUSER bob"} + lines);
    // An empty box column means no message may appear. Otherwise the message must hold both the
    // expected part and the account name.
    if (box.isEmpty())
        QVERIFY2(boxText.isEmpty(), qPrintable(boxText));
    else
        QVERIFY2(boxText.contains(box) && boxText.contains(QLatin1String("bob")),
                 qPrintable(boxText));
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::passwordChangedOnlyWhenTaken_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("changed");
    // Only the row with the 200 reply counts as taken; the refusal and the unknown-command reply
    // must not emit passwordChanged.
    QTest::newRow("taken") << QByteArray("200 Password changed.") << true;
    QTest::newRow("wrong old password") << QByteArray("550 Wrong password.") << false;
    QTest::newRow("unknown command") << QByteArray("500 Unknown command.") << false;
}

void TestAdminCommands::passwordChangedOnlyWhenTaken()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, changed);
    AdminSession session;
    session.s.ScriptLogin();
    // No NOOP is scripted, because this test never calls Sent.
    session.s.server.expect("SITE PSWD Adm1n-pw N3w-Pass9").reply(reply);
    QVERIFY(session.s.Login());
    QStringList told;
    // Every emission is collected, so a second signal would show up as a second entry.
    connect(&session.admin, &CAdminCommands::passwordChanged, this,
            [&](const QString& password) { told << password; });
    QVERIFY(session.Run(&CAdminCommands::OnChangePassword, typeNewPassword("N3w-Pass9")));
    // The new password is emitted once for the accepted row, and never for the others.
    QCOMPARE(told, changed ? QStringList{QStringLiteral("N3w-Pass9")} : QStringList());
}

void TestAdminCommands::refusedAddStops_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("lines"); // sent
    // A refused add sends only the ADDUSER line; an accepted one goes on to all nine lines.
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
    // expectAny answers the attribute lines whatever they hold. lines includes the ADDUSER line,
    // which is why i starts at 1.
    for (int i = 1; i < lines; ++i)
        session.s.server.expectAny().reply("200 ok");
    session.s.server.expect("NOOP").reply("200 ok");
    QVERIFY(session.s.Login());
    QVERIFY(session.Run(&CAdminCommands::OnAddUser, fillAccount("bob", "pw", "/", {})));
    // Sent drops the closing NOOP, so the count is the handler's lines alone.
    QCOMPARE(session.Sent().size(), lines);
    QCOMPARE(session.s.server.failures(), QStringList());
}

void TestAdminCommands::encoderIsUsed()
{
    ScriptedSession s;
    // The fourth argument turns command text into bytes, here Latin-1 with one byte per character.
    // The object built without it sends UTF-8, so the two DELUSER lines differ in the bytes of
    // their last character.
    CAdminCommands admin(
        s.client, nullptr, [] { return QString(); },
        [](const QString& text) { return text.toLatin1(); });
    CAdminCommands utf8(s.client, nullptr, [] { return QString(); });
    s.ScriptLogin();
    // The lines are expected in the order the loop runs the objects: the Latin-1 one first.
    s.server.expect("SITE DELUSER caf\xe9").reply("200 ok");
    s.server.expect("SITE DELUSER caf\xc3\xa9").reply("200 ok");
    QVERIFY(s.Login());
    // Both objects share one client, and each pass arms a fresh answer before its handler opens
    // the name dialog.
    for (CAdminCommands* handlers : {&admin, &utf8}) {
        auto answered = answerModal<QDialog>(typeName(QStringLiteral("café")));
        handlers->OnDeleteUser();
        QVERIFY(answered->answered());
    }
    QCOMPARE(s.AfterLogin(),
             (QList<QByteArray>{"SITE DELUSER caf\xe9", "SITE DELUSER caf\xc3\xa9"}));
}

// The dialogs need a full application object, so QTEST_MAIN creates one.
QTEST_MAIN(TestAdminCommands)
#include "tst_admincommands.moc"
