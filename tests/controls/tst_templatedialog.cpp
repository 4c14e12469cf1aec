// The dialog base: fields of a value type bound to controls by a table, lookups that stop the
// program when the control is missing or of another class, the buttons and sizing of a built
// template, and the set-up that runs once, at the first show.
#include "controls/LayoutDialog.h"
#include "controls/TemplateDialog.h"
#include "res/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <sys/resource.h>

namespace {

// Ids used only by this test's template. IDC_MISSING is in no control row, so lookups of it are
// meant to fail.
constexpr int IDC_NAME = 11;
constexpr int IDC_SECRET = 12;
constexpr int IDC_FLAG = 13;
constexpr int IDC_OTHER = 14;
constexpr int IDC_CODE = 15;
constexpr int IDC_NOTE = 16;
constexpr int IDC_MODE = 17;
constexpr int IDC_MISSING = 99;

// Sample is the value the bindings copy into the controls and read back. The defaulted operator==
// compares every field, so any field changed by the wrong control shows up.
struct Sample
{
    QString name;
    QString secret;
    QString code;
    bool flag = false;
    bool other = true;
    // Bound to a check box: any nonzero value shows the box checked, and reading a checked box
    // stores 1.
    int mode = 0; // a flag kept as a number, as a stored setting is

    bool operator==(const Sample&) const = default;
};

// A control of its own that binds through its user property, as the address entry does.
class CodeEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString code READ Code WRITE SetCode USER true)

public:
    using QWidget::QWidget;
    // Code and SetCode are the READ and WRITE of the USER property. A binding to this control
    // reaches the field through that property, since the control is neither an edit nor a check
    // box.
    QString Code() const { return m_strCode; }
    void SetCode(const QString& strCode) { m_strCode = strCode; }

private:
    QString m_strCode;
};

using K = ControlKind;

// Each row gives id, kind, text, position, size, style and object name. IDC_NOTE is a label that
// no binding uses, and it serves the text-on-label failure.
const DialogControl kControls[] = {
    {IDC_STATIC, K::Label, "Name", 7, 7, 40, 8, CS_NONE, "nameLabel"},
    {IDC_NAME, K::Edit, "", 50, 7, 60, 12, CS_NONE, "nameEdit"},
    {IDC_SECRET, K::PasswordEdit, "", 50, 21, 60, 12, CS_NONE, "secretEdit"},
    {IDC_FLAG, K::CheckBox, "Flag", 7, 35, 50, 10, CS_NONE, "flagCheck"},
    {IDC_OTHER, K::CheckBox, "Other", 60, 35, 50, 10, CS_NONE, "otherCheck"},
    {IDC_CODE, K::Custom, "", 7, 47, 50, 12, CS_NONE, "codeEdit"},
    {IDC_NOTE, K::Label, "Note", 60, 47, 50, 8, CS_NONE, "noteLabel"},
    {IDC_MODE, K::CheckBox, "Mode", 7, 59, 50, 10, CS_NONE, "modeCheck"},
    {IDOK, K::DefaultButton, "OK", 7, 70, 50, 14, CS_NONE, "okButton"},
    {IDCANCEL, K::Button, "Cancel", 63, 70, 50, 14, CS_NONE, "cancelButton"},
};

// 120 by 90 is the template size, which CDialogUnits converts to pixels in
// onlyTheLayoutDialogResizes.
const DialogTemplateDef kTemplate = {"SampleDlg", "Sample", 120, 90, kControls};

const FieldBinding<Sample> kBindings[] = {
    {IDC_NAME, &Sample::name}, {IDC_SECRET, &Sample::secret}, {IDC_CODE, &Sample::code},
    {IDC_FLAG, &Sample::flag}, {IDC_OTHER, &Sample::other},   {IDC_MODE, &Sample::mode},
};

// Build is given this factory. It makes a CodeEdit for IDC_CODE and returns nullptr for every
// other id.
QWidget* CreateControl(const DialogControl& control, QWidget* parent)
{
    return control.id == IDC_CODE ? new CodeEdit(parent) : nullptr;
}

// The dialog is templated on its base, so the same controls and bindings are tried on both the
// fixed and the resizable dialog.
template <class Base> class SampleDlg : public Base
{
public:
    explicit SampleDlg(const Sample& sample = Sample()) : m_sample(sample)
    {
        // Build must come before Bind, because binding looks its controls up by id, and a missing
        // control stops the program. Bind is handed the member m_sample, which readControls later
        // writes into.
        this->Build(kTemplate, CreateControl);
        this->Bind(m_sample, kBindings);
    }

    const Sample& Value() const { return m_sample; }
    int Inits() const { return m_nInits; }
    int Rejects() const { return m_nRejects; }

    // One more row, for the bindings that must fail.
    void BindRow(const FieldBinding<Sample> (&row)[1]) { this->Bind(m_sample, row); }

    // Cancel only counts, as a dialog that cancels its own way would.
    void reject() override { ++m_nRejects; }

protected:
    // The count is raised before the base runs. The base is where the fields go into the controls,
    // as firstShowSetUpRunsOnce checks.
    void OnInitDialog() override
    {
        ++m_nInits;
        Base::OnInitDialog();
    }

private:
    Sample m_sample;
    int m_nInits = 0;
    int m_nRejects = 0;
};

using FixedDlg = SampleDlg<CTemplateDialog>;
using ResizableDlg = SampleDlg<CLayoutDialog>;

// What a control shows, through its own class's API.
QVariant Shown(const FixedDlg& dlg, int id)
{
    // Any control that is neither a line edit nor a check box is taken to be a CodeEdit, so only
    // the bound ids are passed here.
    QWidget* widget = dlg.Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* check = qobject_cast<QCheckBox*>(widget))
        return check->isChecked();
    return static_cast<CodeEdit*>(widget)->Code();
}

// Changes a control the way a user would.
void Edit(FixedDlg& dlg, int id, const QVariant& value)
{
    QWidget* widget = dlg.Control(id);
    // The edit is cleared first and the text is then typed key by key, as a user would enter it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->clear();
        QTest::keyClicks(edit, value.toString());
    } else if (auto* check = qobject_cast<QCheckBox*>(widget)) {
        // A click toggles the box, so it is clicked only when its state differs from the wanted
        // value.
        if (check->isChecked() != value.toBool())
            QTest::mouseClick(check, Qt::LeftButton);
    } else {
        static_cast<CodeEdit*>(widget)->SetCode(value.toString());
    }
}

// The failing lookups, each run in a child process of this test.
int Die(const QByteArray& which)
{
    // The dialog is built first, so each failing call meets the real controls. Each name selects
    // exactly one failing call.
    FixedDlg dlg;
    if (which == "wrong-class")
        dlg.Control<QCheckBox>(IDC_NAME);
    else if (which == "missing")
        dlg.Control<QLineEdit>(IDC_MISSING);
    else if (which == "missing-untyped")
        dlg.Control(IDC_MISSING);
    else if (which == "bool-on-edit")
        dlg.BindRow({{IDC_NAME, &Sample::flag}});
    else if (which == "text-on-check")
        dlg.BindRow({{IDC_FLAG, &Sample::name}});
    else if (which == "text-on-label")
        dlg.BindRow({{IDC_NOTE, &Sample::name}});
    else if (which == "bound-missing")
        dlg.BindRow({{IDC_MISSING, &Sample::name}});
    return 0; // still alive: the parent fails the row
}

} // namespace

// Declaring the metatype lets Sample be a test-data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(Sample)

class TestTemplateDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bindingRoundTrip_data();
    void bindingRoundTrip();
    void failingLookupStops_data();
    void failingLookupStops();
    void firstShowSetUpRunsOnce();
    void buttonsReachTheDialogsSlots();
    void onlyTheLayoutDialogResizes();
};

// Each row changes one field from its default, so a field bound to another field's control
// shows up in what the controls show or in what comes back.
void TestTemplateDialog::bindingRoundTrip_data()
{
    QTest::addColumn<Sample>("written");
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("shown");
    QTest::addColumn<QVariant>("typed");
    QTest::addColumn<Sample>("read");

    // Returns a default Sample with one member, reached through a pointer to member, set to the
    // given value.
    auto sample = [](auto member, auto value) {
        Sample s;
        s.*member = value;
        return s;
    };
    QTest::newRow("line edit") << sample(&Sample::name, QStringLiteral("bob")) << IDC_NAME
                               << QVariant(QStringLiteral("bob")) << QVariant(QStringLiteral("ann"))
                               << sample(&Sample::name, QStringLiteral("ann"));
    // Typing an empty string leaves the edit cleared, so the secret reads back as the default
    // empty string.
    QTest::newRow("password edit, cleared")
        << sample(&Sample::secret, QStringLiteral("s%1")) << IDC_SECRET
        << QVariant(QStringLiteral("s%1")) << QVariant(QString()) << Sample();
    QTest::newRow("check box set")
        << sample(&Sample::flag, true) << IDC_FLAG << QVariant(true) << QVariant(false) << Sample();
    QTest::newRow("check box cleared") << sample(&Sample::other, false) << IDC_OTHER
                                       << QVariant(false) << QVariant(true) << Sample();
    // A value of 2 shows the box checked. The next row checks the box while mode is 0 and expects
    // 1 back.
    QTest::newRow("number flag, nonzero")
        << sample(&Sample::mode, 2) << IDC_MODE << QVariant(true) << QVariant(false) << Sample();
    QTest::newRow("number flag, set")
        << Sample() << IDC_MODE << QVariant(false) << QVariant(true) << sample(&Sample::mode, 1);
    QTest::newRow("custom control")
        << sample(&Sample::code, QStringLiteral("A-1")) << IDC_CODE
        << QVariant(QStringLiteral("A-1")) << QVariant(QStringLiteral("B-2"))
        << sample(&Sample::code, QStringLiteral("B-2"));
}

void TestTemplateDialog::bindingRoundTrip()
{
    QFETCH(Sample, written);
    QFETCH(int, id);
    QFETCH(QVariant, typed);
    QFETCH(Sample, read);
    FixedDlg dlg(written);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QTEST(Shown(dlg, id), "shown");
    // Every control other than the row's own must show its field's default. Otherwise a field
    // bound to the wrong control would go unnoticed.
    const QMap<int, QVariant> defaults = {{IDC_NAME, QString()}, {IDC_SECRET, QString()},
                                          {IDC_CODE, QString()}, {IDC_FLAG, false},
                                          {IDC_OTHER, true},     {IDC_MODE, false}};
    for (auto it = defaults.begin(); it != defaults.end(); ++it) {
        if (it.key() != id)
            QCOMPARE(Shown(dlg, it.key()), it.value());
    }
    Edit(dlg, id, typed);
    QVERIFY(dlg.Value() == written); // nothing is read until asked
    // readControls copies every bound control back into the dialog's Sample.
    dlg.readControls();
    QVERIFY(dlg.Value() == read);
}

void TestTemplateDialog::failingLookupStops_data()
{
    QTest::addColumn<QByteArray>("which");
    QTest::addColumn<QByteArray>("message");

    // Each message names the dialog's template name, the control id and the classes involved. The
    // test requires only that the message appear somewhere in the child's standard error.
    QTest::newRow("control of another class")
        << QByteArray("wrong-class")
        << QByteArray("SampleDlg: control 11 is a QLineEdit, not a QCheckBox");
    QTest::newRow("missing id") << QByteArray("missing")
                                << QByteArray("SampleDlg: no control 99 (wanted a QLineEdit)");
    QTest::newRow("missing id, untyped")
        << QByteArray("missing-untyped")
        << QByteArray("SampleDlg: no control 99 (wanted a QWidget)");
    QTest::newRow("bool field on a line edit")
        << QByteArray("bool-on-edit")
        << QByteArray("SampleDlg: control 11 is a QLineEdit, which cannot show a bool field");
    QTest::newRow("text field on a check box")
        << QByteArray("text-on-check")
        << QByteArray("SampleDlg: control 13 is a QCheckBox, which cannot show a QString field");
    QTest::newRow("text field on a label")
        << QByteArray("text-on-label")
        << QByteArray("SampleDlg: control 16 is a QLabel, which cannot show a QString field");
    QTest::newRow("bound id missing")
        << QByteArray("bound-missing") << QByteArray("SampleDlg: no control 99");
}

void TestTemplateDialog::failingLookupStops()
{
    QFETCH(QByteArray, which);
    QFETCH(QByteArray, message);
    QProcess child;
    // This runs in the child after it starts and before the test binary loads. It sets the
    // core-file limit to zero for that child only.
    child.setChildProcessModifier([] {
        const rlimit noCore = {0, 0}; // an expected abort leaves no core file
        setrlimit(RLIMIT_CORE, &noCore);
    });
    // The child reruns this same binary with -die and a name, which main routes to Die instead of
    // the test runner.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-die"), QString::fromLatin1(which)});
    QVERIFY(child.waitForFinished(60000));
    const QByteArray errors = child.readAllStandardError();
    // The lookup must abort the child. If Die returns 0 the child exits normally and this check
    // fails, printing whatever the child wrote to standard error.
    QVERIFY2(child.exitStatus() == QProcess::CrashExit, errors.constData());
    QVERIFY2(errors.contains(message), errors.constData());
}

void TestTemplateDialog::firstShowSetUpRunsOnce()
{
    // Fields in order: name, secret and code, then flag and other set to true.
    FixedDlg dlg(Sample{QStringLiteral("bob"), {}, {}, true, true});
    // Control lookups work before show, because Build made the controls in the constructor.
    auto* name = dlg.Control<QLineEdit>(IDC_NAME);
    QCOMPARE(dlg.Inits(), 0);
    QVERIFY(name->text().isEmpty()); // the fields go in when the dialog shows
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.Inits(), 1);
    QCOMPARE(name->text(), QStringLiteral("bob"));
    QVERIFY(dlg.Control<QCheckBox>(IDC_FLAG)->isChecked());

    // Shown again, the dialog keeps what was typed: the fields are not written over it.
    name->setText(QStringLiteral("typed"));
    dlg.hide();
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    QCOMPARE(dlg.Inits(), 1);
    QCOMPARE(name->text(), QStringLiteral("typed"));
}

void TestTemplateDialog::buttonsReachTheDialogsSlots()
{
    FixedDlg dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // The click reaches the overridden reject, which only counts. The dialog therefore stays
    // visible.
    QTest::mouseClick(dlg.Control<QPushButton>(IDCANCEL), Qt::LeftButton);
    QCOMPARE(dlg.Rejects(), 1); // the dialog's own reject(), which keeps it open
    QVERIFY(dlg.isVisible());
    // OK goes to the base accept, which sets the result to Accepted and hides the dialog.
    QTest::mouseClick(dlg.Control<QPushButton>(IDOK), Qt::LeftButton);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.isVisible());
}

void TestTemplateDialog::onlyTheLayoutDialogResizes()
{
    // The template's 120 by 90 is converted to pixels. The fixed dialog's minimum and maximum both
    // equal that size, while the layout dialog's maximum is left free so it can grow.
    const QSize size = CDialogUnits().ToPixels(QSize(kTemplate.cx, kTemplate.cy));
    FixedDlg fixed;
    QCOMPARE(fixed.size(), size);
    QCOMPARE(fixed.minimumSize(), size);
    QCOMPARE(fixed.maximumSize(), size);
    ResizableDlg resizable;
    QCOMPARE(resizable.size(), size);
    QVERIFY(resizable.maximumSize() != size);
    resizable.show();
    resizable.resize(size + QSize(40, 30));
    QTRY_COMPARE(resizable.size(), size + QSize(40, 30));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The QApplication comes first because Die builds widgets. Exactly two arguments starting with
    // "-die" run one failing lookup in place of the tests.
    if (argc == 3 && qstrcmp(argv[1], "-die") == 0)
        return Die(argv[2]);
    TestTemplateDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_templatedialog.moc"
