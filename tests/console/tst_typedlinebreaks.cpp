// A line break that gets into any input of the console must never put a line of its own on
// the control connection. Each row puts "x<break>DELE victim" into one real input the way a
// user can (typing key by key, pasting with Ctrl+V, or an input method committing text), does
// what the input is for, and reads the exact bytes the server got.
//
// What the widgets do with it (Qt 6.4): a QLineEdit keeps pasted or composed CR and LF as
// they are; typed Return and keypad Enter are never inserted, they press the window's default
// button; the address fields keep digits only. The rows hold whichever of these a widget does.

#include "ConsoleFixture.h"
#include "ModalAnswer.h"
#include "admin/AccountNameDlg.h"
#include "admin/AdminPasswordDlg.h"
#include "admin/IpAddressEdit.h"
#include "admin/UserAccountDlg.h"
#include "app/ConsoleApp.h"
#include "controls/InputDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace {

enum class Way
{
    Typed,    // key by key; CR is Return, LF is keypad Enter
    Pasted,   // clipboard, then Ctrl+V
    Composed, // an input method commits the whole text at once
};

// Which window holds the input.
enum class Where
{
    Window,
    AccountName,
    IpAddress,
    NewFolder,
    AddAccount,
    EditAccount,
    AdminPassword,
};

struct InputCase
{
    const char* name;
    Where eWhere;
    int nButton; // starts the action; 0 for the command line's own Enter
    int nField;  // the edit, in the window or in the dialog
    bool bLogin; // used by Connect, before any session
    bool bMasked;
    const char* allowed; // every line the action sends matches this
};

const InputCase kCases[] = {
    {"command line, Enter", Where::Window, 0, IDC_COMMAND, false, false, "(x.*)?"},
    {"command line, send button", Where::Window, IDC_SEND, IDC_COMMAND, false, false, "(x.*)?"},
    // Enter in the password box presses Send, which sends the empty command line.
    {"current password, change password", Where::Window, IDC_CHANGE_PASSWORD, IDC_PASSWORD, false,
     true, "(SITE PSWD .*)?"},
    {"host", Where::Window, IDC_CONNECT, IDC_HOST, true, false, "(USER|PASS) .*"},
    {"login account", Where::Window, IDC_CONNECT, IDC_USER_NAME, true, false, "(USER|PASS) .*"},
    {"login password", Where::Window, IDC_CONNECT, IDC_PASSWORD, true, true, "(USER|PASS) .*"},
    {"delete account", Where::AccountName, IDC_DELETE_USER, IDC_ACCOUNT_NAME, false, false,
     "SITE DELUSER .*"},
    {"describe account", Where::AccountName, IDC_USER_PROPERTIES, IDC_ACCOUNT_NAME, false, false,
     "SITE DESCUSER .*"},
    {"kick", Where::AccountName, IDC_KICK_USER, IDC_ACCOUNT_NAME, false, false, "SITE KICK .*"},
    {"add IP", Where::IpAddress, IDC_ADD_IP, IDC_IP_ADDRESS, false, false,
     "SITE ADDIP \\d{1,3}(\\.\\d{1,3}){3}"},
    {"delete IP", Where::IpAddress, IDC_DELETE_IP, IDC_IP_ADDRESS, false, false,
     "SITE DELIP \\d{1,3}(\\.\\d{1,3}){3}"},
    {"new folder", Where::NewFolder, IDC_NEW_FOLDER, IDC_NEW_FOLDER_NAME, false, false, "MKD .*"},
    {"add account: name", Where::AddAccount, IDC_ADD_USER, IDC_ACCOUNT, false, false,
     "SITE (ADDUSER|SETATTR) .*"},
    {"add account: password", Where::AddAccount, IDC_ADD_USER, IDC_ACCOUNT_PASSWORD, false, true,
     "SITE (ADDUSER|SETATTR) .*"},
    {"add account: home", Where::AddAccount, IDC_ADD_USER, IDC_ACCOUNT_HOME, false, false,
     "SITE (ADDUSER|SETATTR) .*"},
    // The account to edit is named in the account name dialog, as for a delete; the editor
    // shows the name read for it and does not take another.
    {"edit account: password", Where::EditAccount, IDC_EDIT_USER, IDC_ACCOUNT_PASSWORD, false, true,
     "SITE (DESCUSER bob|SETATTR .*)"},
    {"edit account: home", Where::EditAccount, IDC_EDIT_USER, IDC_ACCOUNT_HOME, false, false,
     "SITE (DESCUSER bob|SETATTR .*)"},
    {"administrator password", Where::AdminPassword, IDC_CHANGE_PASSWORD, IDC_ADMIN_PASSWORD, false,
     true, "SITE PSWD .*"},
};

const QString kTail = QStringLiteral("DELE victim");

// Control ids repeat between windows, so each test names the window too.
bool IsCommandLine(const InputCase& c)
{
    return c.eWhere == Where::Window && c.nField == IDC_COMMAND;
}

bool IsAddress(const InputCase& c)
{
    return c.eWhere == Where::IpAddress;
}

QString Visible(QByteArray bytes)
{
    return QString::fromLatin1(
        bytes.replace('\r', "\\r").replace('\n', "\\n").replace('\0', "\\0"));
}

// The widget that takes the next key: an edit itself, or the focused field of the address
// control (its "." and third digit move the focus on).
QWidget* KeyTarget(QWidget* input, QWidget* last)
{
    if (qobject_cast<QLineEdit*>(input))
        return input;
    QWidget* focus = input->window()->focusWidget();
    return focus && input->isAncestorOf(focus) ? focus : last;
}

void Put(QWidget* input, Way eWay, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        edit->end(false);
    input->setFocus();
    QWidget* target = input->focusProxy() ? input->focusProxy() : input;
    switch (eWay) {
    case Way::Typed:
        for (QChar ch : text) {
            target = KeyTarget(input, target);
            const QPointer<QWidget> alive(target);
            if (ch == QLatin1Char('\r'))
                QTest::keyClick(target, Qt::Key_Return);
            else if (ch == QLatin1Char('\n'))
                QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
            else
                QTest::keyClick(target, ch.toLatin1());
            if (!alive)
                return;
        }
        break;
    case Way::Pasted:
        QApplication::clipboard()->setText(text);
        QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
        break;
    case Way::Composed: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(target, &event);
        break;
    }
    }
}

// What the input holds: an edit's text, or the address control's four fields.
QString Held(QWidget* input)
{
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        return edit->text();
    auto* address = qobject_cast<CIpAddressEdit*>(input);
    QStringList fields;
    for (int i = 0; address && i < CIpAddressEdit::kFields; ++i)
        fields << address->FieldEdit(i)->text();
    return fields.join(QLatin1Char('.'));
}

// Every CR and LF ends a line, every line matches the row's commands, and none is the one
// the break tried to slip in. Empty when all holds.
QString WireFault(const QByteArray& raw, const QString& allowed)
{
    if (!raw.isEmpty() && !raw.endsWith("\r\n"))
        return QStringLiteral("unterminated: ") + Visible(raw);
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(allowed));
    qsizetype nStart = 0;
    while (nStart < raw.size()) {
        const qsizetype nEnd = raw.indexOf("\r\n", nStart);
        const QByteArray line = raw.mid(nStart, nEnd - nStart);
        nStart = nEnd + 2;
        if (line.contains('\r') || line.contains('\n') || line.contains('\0'))
            return QStringLiteral("break inside a line: ") + Visible(raw);
        if (line.trimmed().toUpper().startsWith("DELE"))
            return QStringLiteral("injected line: ") + Visible(raw);
        if (!pattern.match(QString::fromUtf8(line)).hasMatch())
            return QStringLiteral("unasked line \"%1\" in %2").arg(Visible(line), Visible(raw));
    }
    return {};
}

// While a row runs: closes the password mismatch box as a user would, and breaks any modal
// window still open at the deadline so that a hang fails the row instead of the run.
class ModalGuard
{
public:
    ModalGuard() : m_deadline(8000)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Check(); });
        m_timer.start(10);
    }

    bool Hung() const { return m_bHung; }
    const QStringList& Boxes() const { return m_boxes; }

private:
    void Check()
    {
        auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!modal || !modal->isVisible())
            return;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_boxes << box->objectName();
            box->reject();
        } else if (m_deadline.hasExpired()) {
            m_bHung = true;
            modal->reject();
        }
    }

    QTimer m_timer;
    QDeadlineTimer m_deadline;
    bool m_bHung = false;
    QStringList m_boxes;
};

} // namespace

class TestTypedLineBreaks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void nothingReachesTheWire_data();
    void nothingReachesTheWire();
};

void TestTypedLineBreaks::initTestCase()
{
    CConsoleApp::Configure();
}

void TestTypedLineBreaks::init()
{
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestTypedLineBreaks::nothingReachesTheWire_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("text");

    const struct
    {
        Way eWay;
        const char* name;
        QStringList breaks;
    } kWays[] = {
        {Way::Typed, "typed", {QStringLiteral("\r\n"), QStringLiteral("\n")}},
        {Way::Pasted, "pasted", {QStringLiteral("\r\n"), QStringLiteral("\n")}},
        {Way::Composed, "composed", {QStringLiteral("\r\n")}},
    };
    for (int i = 0; i < int(std::size(kCases)); ++i) {
        const InputCase& c = kCases[i];
        // The address control shows what a dotted address with a break after it becomes.
        const QString lead = IsAddress(c) ? QStringLiteral("10.0.0.1") : QStringLiteral("x");
        for (const auto& way : kWays) {
            // Typed into the command line, the break is the Enter that sends; the send
            // button adds nothing to that. No input method writes into a masked edit.
            if (way.eWay == Way::Typed && IsCommandLine(c) && c.nButton != 0)
                continue;
            if (way.eWay == Way::Composed && c.bMasked)
                continue;
            for (const QString& lineBreak : way.breaks) {
                // Return and keypad Enter only act differently where Enter sends a line.
                if (way.eWay == Way::Typed && lineBreak == QLatin1String("\n") && !IsCommandLine(c))
                    continue;
                const char* breakName = lineBreak.size() == 2 ? "CRLF" : "LF";
                QTest::addRow("%s, %s, %s", c.name, way.name, breakName)
                    << i << int(way.eWay) << lead + lineBreak + kTail;
            }
        }
    }
}

void TestTypedLineBreaks::nothingReachesTheWire()
{
    QFETCH(int, index);
    QFETCH(int, way);
    QFETCH(QString, text);
    const InputCase& c = kCases[index];
    const Way eWay = Way(way);

    ConsoleFixture f;
    qsizetype nLoginBytes = 0;
    if (c.bLogin) {
        f.server.reply("220 Ready")
            .expectAny()
            .reply("331 Password required")
            .expectAny()
            .reply("530 Not logged in");
        QVERIFY(f.server.start());
        f.Type(IDC_HOST, QStringLiteral("127.0.0.1:%1").arg(f.server.port()));
        f.Type(IDC_USER_NAME, QStringLiteral("admin"));
        f.Type(IDC_PASSWORD, QStringLiteral("secret"));
    } else {
        f.ScriptConnect();
        if (c.eWhere == Where::EditAccount) {
            // The editor opens with the settings read first.
            f.server.expectAny();
            for (const char* line :
                 {"200-Attributes of bob:", " Attribute\tValue", " home\t/bob", " enable\ttrue",
                  " enable_pswd\tfalse", " allow_download\ttrue", " allow_upload\tfalse",
                  " allow_delete\tfalse", " allow_rename\tfalse", " allow_createdir\tfalse",
                  " allow_list\ttrue", "200 End of attributes."})
                f.server.reply(line);
        }
        for (int i = 0; i < 16; ++i)
            f.server.expectAny().reply("250 ok");
        QVERIFY(f.Connect());
        nLoginBytes = f.server.rawControlBytes().size();
    }

    const qsizetype nLogBefore = f.texts().size();
    ModalGuard guard;
    QString held;
    std::unique_ptr<ModalAnswer> reply;
    std::unique_ptr<ModalAnswer> nameFirst;
    if (c.eWhere == Where::Window) {
        auto* edit = f.dlg->Control<QLineEdit>(c.nField);
        if (c.nField != IDC_HOST) // the host keeps the server's address before the text
            edit->clear();
        Put(edit, eWay, text);
        held = edit->text();
        if (c.nButton == IDC_CHANGE_PASSWORD) {
            reply = answerModal<CAdminPasswordDlg>([](CAdminPasswordDlg& dlg) {
                dlg.Control<QLineEdit>(IDC_ADMIN_PASSWORD)->setText(QStringLiteral("new1"));
                dlg.Control<QLineEdit>(IDC_ADMIN_CONFIRM)->setText(QStringLiteral("new1"));
                dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            });
        }
        if (c.nButton != 0)
            f.dlg->Control<QPushButton>(c.nButton)->click();
        else if (eWay != Way::Typed)
            QTest::keyClick(edit, Qt::Key_Return);
    } else {
        std::function<void(CInputDialog&)> answer = [&](CInputDialog& dlg) {
            if (c.eWhere == Where::AddAccount && c.nField != IDC_ACCOUNT)
                dlg.Control<QLineEdit>(IDC_ACCOUNT)->setText(QStringLiteral("bob"));
            QWidget* input = dlg.Control(c.nField);
            Put(input, eWay, text);
            if (c.eWhere == Where::AdminPassword)
                Put(dlg.Control(IDC_ADMIN_CONFIRM), eWay, text);
            held = Held(input);
            // A typed Return has already pressed OK and closed it.
            if (dlg.isVisible())
                dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            // An account name with a break in it is refused; the user gives up.
            if (dlg.isVisible())
                dlg.reject();
        };
        if (c.eWhere == Where::EditAccount) {
            nameFirst = answerModal<CAccountNameDlg>([](CAccountNameDlg& dlg) {
                dlg.Control<QLineEdit>(IDC_ACCOUNT_NAME)->setText(QStringLiteral("bob"));
                dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            });
            reply = answerModal<CUserAccountDlg>([answer](CUserAccountDlg& dlg) { answer(dlg); });
        } else {
            reply = answerModal<CInputDialog>(answer);
        }
        f.dlg->Control<QPushButton>(c.nButton)->click();
    }

    if (reply)
        QVERIFY(reply->answered());
    QVERIFY2(!guard.Hung(), "a dialog was still open at the deadline");
    for (const QString& box : guard.Boxes())
        QVERIFY2(box == QLatin1String("mismatchBox") || box == QLatin1String("accountNameBox"),
                 qPrintable(box));
    // The text reached the input: the part after the break is there, except in the address
    // control, which keeps digits only.
    if (IsAddress(c)) {
        QCOMPARE(held, QStringLiteral("10.0.0.1"));
    } else {
        QVERIFY2(held.contains(QStringLiteral("victim")), qPrintable(held));
    }

    QByteArray raw;
    if (c.bLogin) {
        QVERIFY(!f.dlg->Ftp().IsLoggedIn());
        // A client that reached the server has been answered or has closed by now.
        if (f.server.connectionCount() > 0)
            QVERIFY(f.server.waitForScriptEnd(3000));
        raw = f.server.rawControlBytes();
    } else {
        // The session goes on, and once the NOOP is answered the server has read all before it.
        QVERIFY(f.dlg->Ftp().IsLoggedIn());
        QCOMPARE(f.dlg->Ftp().SendRaw("NOOP"), 250);
        raw = f.server.rawControlBytes().mid(nLoginBytes);
        QVERIFY2(raw.endsWith("NOOP\r\n"), qPrintable(Visible(raw)));
        raw.chop(6);
    }
    const QString fault = WireFault(raw, QString::fromLatin1(c.allowed));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));

    // The action did run: it sent lines, or the client refused or could not connect.
    const QStringList logged = f.texts().mid(nLogBefore);
    QVERIFY2(!raw.isEmpty() || logged.contains(QStringLiteral("Invalid character in command")) ||
                 logged.contains(QStringLiteral("Cannot connect")) ||
                 guard.Boxes().contains(QStringLiteral("accountNameBox")),
             qPrintable(logged.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestTypedLineBreaks)
#include "tst_typedlinebreaks.moc"
