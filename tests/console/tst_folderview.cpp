// The remote folder view against the scripted server: exact CWD paths, the rows and their
// texts, the order, new folder, delete and the list's keys.
#include "ConsoleFixture.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "admin/NewFolderDlg.h"
#include "app/ConsoleApp.h"
#include "console/FolderItem.h"
#include "console/FolderModel.h"
#include "console/FolderSorter.h"

#include <QDate>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>

#include <algorithm>
#include <ctime>

using namespace FolderHelpers;

namespace {

// Builds a folder line in UNIX ls form with a fixed date; the name is appended as raw bytes.
QByteArray Dir(const QByteArray& name)
{
    return "drwxr-xr-x 2 root root 4096 Dec 12  2023 " + name + "\r\n";
}

// Builds a file line; the size is spliced in as text, 1536 by default, so values past 32 bits such
// as 5000000000 can be given.
QByteArray File(const QByteArray& name, const QByteArray& size = "1536")
{
    return "-rw-r--r-- 1 root root " + size + " Dec 12  2023 " + name + "\r\n";
}

// Keeps only the transcript's CWD lines, in the order sent, so tests can compare exact paths.
QList<QByteArray> Cwds(const ConsoleFixture& f)
{
    QList<QByteArray> lines;
    for (const QByteArray& line : f.server.transcript()) {
        if (line.startsWith("CWD"))
            lines << line;
    }
    return lines;
}

// Connects with the server's folder at `pwd` showing `listing`.
bool ConnectAt(ConsoleFixture& f, const QByteArray& pwd, const QByteArray& listing)
{
    // Scripts the login with the server reporting pwd, the display of that folder and
    // ScriptProbe's commands, all before Connect runs.
    f.ScriptLogin("admin", "secret", pwd);
    f.ScriptShow(pwd, listing);
    f.ScriptProbe();
    return f.Connect();
}

// Fails if the script was not used up or the server logged failures. The failures are printed, so
// a mismatched command shows in the output.
bool ScriptDone(ConsoleFixture& f)
{
    if (!f.server.waitForScriptEnd())
        return false;
    const QStringList failures = f.server.failures();
    if (!failures.isEmpty())
        qWarning("%s", qPrintable(failures.join('\n')));
    return failures.isEmpty();
}

// Answers the next message box with the given button, copying its text and title when pointers are
// given. The pointers are captured by value, so the strings must outlive the box.
std::unique_ptr<ModalAnswer> AnswerBox(QMessageBox::StandardButton button, QString* text = nullptr,
                                       QString* title = nullptr)
{
    return answerModal<QMessageBox>([=](QMessageBox& box) {
        if (text)
            *text = box.text();
        if (title)
            *title = box.windowTitle();
        box.button(button)->click();
    });
}

} // namespace

class TestFolderView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void navigateFromRoot();
    void parentMarksChild_data();
    void parentMarksChild();
    void pathNormalised_data();
    void pathNormalised();
    void sortAgreesWithCompare();
    void brokenListingShowsNoRows();
    void sorterWhileArriving_data();
    void sorterWhileArriving();
    void backslashInNameKept_data();
    void backslashInNameKept();
    void failedChangeLeavesView_data();
    void failedChangeLeavesView();
    void emptyFolder_data();
    void emptyFolder();
    void columns();
    void order_data();
    void order();
    void newFolder_data();
    void newFolder();
    void deleteEntry_data();
    void deleteEntry();
    void keys();
    void severalRowsInTheWindow();
    void notConnected();
};

void TestFolderView::initTestCase()
{
    // A zone far from UTC, so that a time shown with a zone shift cannot pass.
    qputenv("TZ", "XST-8");
    // tzset makes the C library read the new TZ. In POSIX form, "-8" puts local time eight hours
    // ahead of UTC.
    tzset();
    // Configure runs once for all tests; settings are cleared before each test.
    CConsoleApp::Configure();
}

void TestFolderView::init()
{
    // Clearing the settings before each test keeps anything one test stored from changing the
    // next.
    QSettings settings;
    settings.clear();
    settings.sync();
}

void TestFolderView::navigateFromRoot()
{
    ConsoleFixture f;
    // At the root there is no ".." row, and the first row is selected.
    QVERIFY(ConnectAt(f, "/", Dir("pub") + File("a.txt")));
    QCOMPARE(names(*f.dlg), (QStringList{"pub", "a.txt"}));
    QCOMPARE(selected(*f.dlg), QStringLiteral("pub"));

    // Going into a child sends CWD built from the kept folder, the name and a trailing slash,
    // "/pub/", while RemoteDir keeps "/pub".
    f.ScriptShow("/pub/", Dir("data") + File("x.txt"));
    doubleClick(*f.dlg, "pub");
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/pub"));
    QCOMPARE(names(*f.dlg), (QStringList{"..", "data", "x.txt"}));
    // In a subfolder, ".." heads the list and gets the selection.
    QCOMPARE(selected(*f.dlg), QStringLiteral(".."));
    // For ".." and for folders, the size column holds a marker text instead of a size.
    QCOMPARE(cell(*f.dlg, "..", CFolderModel::kSizeColumn), QStringLiteral("[回上層]"));
    QCOMPARE(cell(*f.dlg, "data", CFolderModel::kSizeColumn), QStringLiteral("[資料夾]"));

    f.ScriptShow("/", Dir("pub") + File("a.txt"));
    // Going up from /pub sends CWD "/" and selects "pub", the folder just left.
    doubleClick(*f.dlg, "..");
    QVERIFY(ScriptDone(f));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/"));
    QCOMPARE(names(*f.dlg), (QStringList{"pub", "a.txt"}));
    QCOMPARE(selected(*f.dlg), QStringLiteral("pub"));

    const QList<QByteArray> cwds = Cwds(f);
    QCOMPARE(cwds, (QList<QByteArray>{"CWD /", "CWD /pub/", "CWD /"}));
}

void TestFolderView::parentMarksChild_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<QByteArray>("parentCwd");
    QTest::addColumn<QByteArray>("parent");
    QTest::addColumn<QByteArray>("parentListing");
    QTest::addColumn<QString>("marked");

    const QByteArray listing = Dir("alpha") + Dir("data") + File("zz.txt");
    // From /pub/data, ".." sends CWD /pub and marks "data".
    QTest::newRow("second level") << QByteArray("/pub/data") << QByteArray("/pub")
                                  << QByteArray("/pub") << listing << "data";
    QTest::newRow("first level") << QByteArray("/data") << QByteArray("/") << QByteArray("/")
                                 << listing << "data";
    // The child is matched ignoring case: from /pub/DATA, the "data" row is marked.
    QTest::newRow("other case") << QByteArray("/pub/DATA") << QByteArray("/pub")
                                << QByteArray("/pub") << listing << "data";
    // The child is no longer there: the ".." row keeps the selection.
    QTest::newRow("child gone") << QByteArray("/pub/old") << QByteArray("/pub")
                                << QByteArray("/pub") << listing << "..";
}

void TestFolderView::parentMarksChild()
{
    QFETCH(QByteArray, start);
    QFETCH(QByteArray, parentCwd);
    QFETCH(QByteArray, parent);
    QFETCH(QByteArray, parentListing);
    QFETCH(QString, marked);

    ConsoleFixture f;
    QVERIFY(ConnectAt(f, start, File("inner.txt")));
    f.ScriptShow(parentCwd, parentListing);
    doubleClick(*f.dlg, "..");
    QVERIFY(ScriptDone(f));
    QCOMPARE(Cwds(f).last(), "CWD " + parentCwd);
    QCOMPARE(f.dlg->Browser()->RemoteDir(), parent);
    QCOMPARE(selected(*f.dlg), marked);
    // Exactly one row is selected, whether it is the child or "..".
    QCOMPARE(f.dlg->FolderList()->selectionModel()->selectedRows().size(), 1);
}

void TestFolderView::pathNormalised_data()
{
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<QByteArray>("remoteDir");
    QTest::addColumn<QByteArray>("childCwd"); // double-click on "sub"

    // The first CWD carries the server's text as it was. RemoteDir is the normalised form, and the
    // child CWD is built from it as folder, "/", name, "/".
    QTest::newRow("backslashes") << QByteArray("\\pub\\\\data\\") << QByteArray("/pub/data")
                                 << QByteArray("/pub/data/sub/");
    QTest::newRow("doubled slashes")
        << QByteArray("//pub///data//") << QByteArray("/pub/data") << QByteArray("/pub/data/sub/");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/") << QByteArray("/sub/");
    QTest::newRow("root as backslash")
        << QByteArray("\\") << QByteArray("/") << QByteArray("/sub/");
}

void TestFolderView::pathNormalised()
{
    QFETCH(QByteArray, pwd);
    QFETCH(QByteArray, remoteDir);
    QFETCH(QByteArray, childCwd);

    ConsoleFixture f;
    QVERIFY(ConnectAt(f, pwd, Dir("sub")));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), remoteDir);
    // ".." is shown only when the kept folder is not the root, so "\\" counts as the root.
    QCOMPARE(names(*f.dlg).contains(".."), remoteDir != "/");

    f.ScriptShow(childCwd, File("f.txt"));
    doubleClick(*f.dlg, "sub");
    QVERIFY(ScriptDone(f));
    // The CWD carries the server's text unchanged; the next one is built from the kept form.
    QCOMPARE(Cwds(f), (QList<QByteArray>{"CWD " + pwd, "CWD " + childCwd}));
}

// The model sorts with keys folded once; the order must be the one CompareFolderItems gives,
// also for letters whose case folding is not ASCII's.
void TestFolderView::sortAgreesWithCompare()
{
    // The names mix case pairs, accented, Greek, full-width and CJK letters, sharp s against SS, a
    // dotted capital I, a leading underscore, digit strings, an empty name and "..".
    const QStringList names = {QStringLiteral("b"),   QStringLiteral("B"),  QStringLiteral("a"),
                               QStringLiteral("Ä"),   QStringLiteral("ä"),  QStringLiteral("Σσς"),
                               QStringLiteral("ΣΣΣ"), QStringLiteral("ß"),  QStringLiteral("SS"),
                               QStringLiteral("Ａ"),  QStringLiteral("ａ"), QStringLiteral("檔案"),
                               QStringLiteral("i"),   QStringLiteral("İ"),  QStringLiteral("_x"),
                               QStringLiteral("10"),  QStringLiteral("9"),  QString(),
                               QStringLiteral(".."),  QStringLiteral("Zz")};
    std::vector<FolderItem> items;
    for (qsizetype i = 0; i < names.size(); ++i) {
        FtpFileInfo info;
        info.m_szFullName = names[i] == ".." ? QByteArray("..") : names[i].toUtf8();
        // Every third entry is a folder, so both groups hold mixed names.
        info.m_attribute = (i % 3 == 0) ? FtpFileInfo::kDirectory : 0;
        items.push_back(FolderItem::FromEntry(info, names[i]));
    }
    CFolderModel model;
    model.AppendAll(std::move(items));
    model.Sort(0, -1);
    // Each adjacent pair must compare less or equal under CompareFolderItems with column 0, which
    // is exactly what a whole sorted order needs.
    for (int row = 1; row < model.rowCount(); ++row) {
        QVERIFY2(CompareFolderItems(*model.Item(row - 1), *model.Item(row), 0) <= 0,
                 qPrintable(model.Item(row - 1)->m_strDisplayName + " before " +
                            model.Item(row)->m_strDisplayName));
    }
    // ".." sorts first, even among folders and ahead of the empty name.
    QCOMPARE(model.Item(0)->m_baName, QByteArray(".."));
}

// A backslash inside a name on a UNIX server, or as the second byte of a Big5 character (功
// is A5 5C), goes to the server as it was listed, and the kept folder path holds it too.
void TestFolderView::backslashInNameKept_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("unix name") << QByteArray("x\\y") << QStringLiteral("x\\y");
    // Listed as raw bytes whose second byte is a backslash; shown is the decoded text the row is
    // found by.
    QTest::newRow("big5") << QByteArray("\xa5\\\xaf\xe0") << QString::fromUtf8("功能");
}

void TestFolderView::backslashInNameKept()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, shown);
    ConsoleFixture f;
    QVERIFY(ConnectAt(f, "/", Dir(name) + Dir("x")));
    // The CWD into the folder carries the listed bytes between slashes, backslash kept.
    f.ScriptShow("/" + name + "/", File("f.txt"));
    doubleClick(*f.dlg, shown);
    // RemoteDir keeps the backslash inside the name instead of treating it as a separator.
    QCOMPARE(f.dlg->Browser()->RemoteDir(), "/" + name);
    f.ScriptShow("/", Dir(name) + Dir("x"));
    doubleClick(*f.dlg, "..");
    QVERIFY(ScriptDone(f));
    // After going up, the folder just left is marked again, matched by the same bytes.
    QCOMPARE(selected(*f.dlg), shown);
    QCOMPARE(Cwds(f), (QList<QByteArray>{"CWD /", "CWD /" + name + "/", "CWD /"}));
}

void TestFolderView::failedChangeLeavesView_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("double-click") << "double-click";
    QTest::newRow("enter") << "enter";
    QTest::newRow("refresh") << "refresh";
}

void TestFolderView::failedChangeLeavesView()
{
    QFETCH(QString, action);
    ConsoleFixture f;
    // The standard connection shows /home/admin with "..", "pub" and "a.txt", which this and later
    // tests rely on.
    f.ScriptConnect();
    QVERIFY(f.Connect());
    select(*f.dlg, "pub");
    const QStringList before = names(*f.dlg);

    if (action == "refresh") {
        // Refresh reads the server's folder with PWD, then sends CWD to what it reports; a 550
        // there must leave the view unchanged too.
        f.server.expect("PWD").reply("257 \"/gone\" is the current directory");
        f.server.expect("CWD /gone").reply("550 No such folder");
        f.dlg->Control<QPushButton>(IDC_REFRESH)->click();
    } else {
        // Double-click and Enter both go into "pub" by its full path with a trailing slash.
        f.server.expect("CWD /home/admin/pub/").reply("550 No such folder");
        if (action == "enter")
            key(*f.dlg, Qt::Key_Return);
        else
            doubleClick(*f.dlg, "pub");
    }
    QVERIFY(ScriptDone(f));
    // The server's refusal is the last line written to the output.
    QCOMPARE(f.texts().last(), QStringLiteral("550 No such folder"));
    QCOMPARE(names(*f.dlg), before);
    QCOMPARE(selected(*f.dlg), QStringLiteral("pub"));
    // After the failure, RemoteDir, the rows and the selection are all as before.
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin"));
}

void TestFolderView::emptyFolder_data()
{
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<QStringList>("rows");
    // A subfolder shows ".." even when it is empty; the root shows no rows.
    QTest::newRow("subfolder") << QByteArray("/home/admin") << QStringList{".."};
    QTest::newRow("root") << QByteArray("/") << QStringList{};
    // The "." and ".." the server lists are not shown as entries; only the view's own ".."
    // remains.
    QTest::newRow("only dot entries") << QByteArray("/pub") << QStringList{".."};
}

void TestFolderView::emptyFolder()
{
    QFETCH(QByteArray, pwd);
    QFETCH(QStringList, rows);
    ConsoleFixture f;
    const QByteArray listing = QTest::currentDataTag() == QByteArray("only dot entries")
                                   ? Dir(".") + Dir("..")
                                   : QByteArray();
    QVERIFY(ConnectAt(f, pwd, listing));
    QVERIFY(ScriptDone(f));
    QCOMPARE(names(*f.dlg), rows);
    // A listing with no lines at all writes "No files found", in red.
    if (listing.isEmpty()) {
        QVERIFY(f.texts().contains("No files found"));
        QCOMPARE(f.ColorOf("No files found"), QColor(255, 0, 0));
    }
    // At the root, rows.value(0) gives an empty string, meaning nothing is selected.
    QCOMPARE(selected(*f.dlg), rows.value(0));
}

void TestFolderView::columns()
{
    ConsoleFixture f;
    // Today's date in the time form: in this year, whatever the day the test runs.
    const QDate today = QDate::currentDate();
    // 5000000000 is past the 32-bit range, so the expected "4.7 GB" shows the size was read whole.
    const QByteArray listing = "drwxr-xr-x 2 u g 4096 Dec 12  2023 docs\r\n"
                               "-rw-r--r-- 1 u g 5000000000 Dec 12  2023 big.iso\r\n"
                               "-rw-r--r-- 1 u g 0 " +
                               QLocale::c().toString(today, u"MMM d").toLatin1() +
                               " 23:27 late.txt\r\n";
    QVERIFY(ConnectAt(f, "/pub", listing));
    QVERIFY(ScriptDone(f));

    // The interface language's short date, a space, and its short time without seconds: the
    // hour may be on a 12-hour clock, with a marker before or after it.
    const QLocale locale;
    // Checks that a cell starts with the locale's short date and a space. After that it must hold
    // the hour in 24-hour form (optionally zero-padded) or 12-hour form, then a colon or dot and
    // the two-digit minute with no further digits. For 23:27 this accepts "23:27" or "11:27".
    auto shows = [&](const QString& cell, QDate date, int hour, int minute) {
        const QString day = locale.toString(date, QLocale::ShortFormat) + ' ';
        if (!cell.startsWith(day))
            return false;
        // On a 12-hour clock, hour 0 and hour 12 both read 12.
        const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
        const QRegularExpression time(QStringLiteral("(^|\\D)(0?%1|%2)[:.]%3(?![:.]?\\d)")
                                          .arg(hour)
                                          .arg(hour12)
                                          .arg(minute, 2, 10, QLatin1Char('0')));
        return time.match(cell.mid(day.size())).hasMatch();
    };
    // Sizes as people read them, in the interface's language; the exact count in the tip.
    QCOMPARE(cell(*f.dlg, "big.iso", CFolderModel::kSizeColumn), QStringLiteral("4.7 GB"));
    const QAbstractItemModel* model = f.dlg->Browser()->Model();
    const int bigRow = int(names(*f.dlg).indexOf("big.iso"));
    // The tooltip holds the exact byte count with group separators.
    QCOMPARE(model->index(bigRow, CFolderModel::kSizeColumn).data(Qt::ToolTipRole).toString(),
             QStringLiteral("5,000,000,000 位元組"));
    QCOMPARE(cell(*f.dlg, "late.txt", CFolderModel::kSizeColumn), QStringLiteral("0 位元組"));
    QCOMPARE(cell(*f.dlg, "docs", CFolderModel::kSizeColumn), QStringLiteral("[資料夾]"));
    // The listed local time, as listed.
    const QString big = cell(*f.dlg, "big.iso", CFolderModel::kTimeColumn);
    // The listing gives no time for this entry, so the cell must show 0:00 on the listed date.
    QVERIFY2(shows(big, QDate(2023, 12, 12), 0, 0), qPrintable(big));
    const QString late = cell(*f.dlg, "late.txt", CFolderModel::kTimeColumn);
    QVERIFY2(shows(late, today, 23, 27), qPrintable(late));
    // The ".." row carries the time it was made.
    const QString now = cell(*f.dlg, "..", CFolderModel::kTimeColumn);
    QVERIFY2(now.startsWith(locale.toString(QDate::currentDate(), QLocale::ShortFormat)),
             qPrintable(now));

    // Every column fits its title and its widest text.
    CSkinListCtrl* list = f.dlg->FolderList();
    const QFontMetrics metrics(list->font());
    // Each column must be at least its header's size hint and strictly wider than every cell's
    // text in the list font.
    for (int column = 0; column < CFolderModel::kColumnCount; ++column) {
        const int width = list->columnWidth(column);
        QVERIFY(width >= list->header()->sectionSizeHint(column));
        for (const QString& name : names(*f.dlg))
            QVERIFY(width > metrics.horizontalAdvance(cell(*f.dlg, name, column)));
    }
}

void TestFolderView::order_data()
{
    QTest::addColumn<QByteArray>("pwd");
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");

    // Folders come before files, each group sorted by name ignoring case; in a subfolder ".." is
    // first and selected.
    QTest::newRow("folders first, case ignored")
        << QByteArray("/pub") << File("beta") + Dir("zeta") + File("Alpha") + Dir("Delta")
        << QStringList{"..", "Delta", "zeta", "Alpha", "beta"} << "..";
    // At the root the first listed entry is selected, and stays selected after the sort.
    QTest::newRow("root keeps first listed")
        << QByteArray("/") << File("b.txt") + Dir("adir") + File("A.txt")
        << QStringList{"adir", "A.txt", "b.txt"} << "b.txt";
    // After folding, "ÉTA" and "été" differ only in their third letter, so ÉTA comes first, and
    // both follow "Zulu"; été, listed first, stays selected.
    QTest::newRow("non-ASCII case folding")
        << QByteArray("/") << File("\xc3\xa9t\xc3\xa9") + File("\xc3\x89TA") + File("Zulu")
        << QStringList{"Zulu", QStringLiteral("ÉTA"), QStringLiteral("été")}
        << QStringLiteral("été");
}

void TestFolderView::order()
{
    QFETCH(QByteArray, pwd);
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);

    ConsoleFixture f;
    QVERIFY(ConnectAt(f, pwd, listing));
    QVERIFY(ScriptDone(f));
    QCOMPARE(names(*f.dlg), rows);
    // The helper is qualified because the local QFETCH variable `selected` hides it.
    QCOMPARE(FolderHelpers::selected(*f.dlg), selected);
}

void TestFolderView::newFolder_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArrayList>("wire");
    QTest::addColumn<QStringList>("rows");

    // A new folder is appended after the existing rows, not sorted in, and no listing is sent: the
    // transcript holds only MKD.
    QTest::newRow("made") << "new" << true << QByteArray("257 \"new\" created")
                          << QByteArrayList{"MKD new"} << QStringList{"..", "pub", "a.txt", "new"};
    // "aaa" would sort before "pub", yet it stays last.
    QTest::newRow("name sorting first stays last")
        << "aaa" << true << QByteArray("257 \"aaa\" created") << QByteArrayList{"MKD aaa"}
        << QStringList{"..", "pub", "a.txt", "aaa"};
    // The name goes out as UTF-8 in MKD, and a 257 reply that omits the name is still taken as
    // success.
    QTest::newRow("non-ASCII") << QStringLiteral("新資料夾") << true << QByteArray("257 created")
                               << QByteArrayList{QStringLiteral("MKD 新資料夾").toUtf8()}
                               << QStringList{"..", "pub", "a.txt", QStringLiteral("新資料夾")};
    // After a refusal no row is added.
    QTest::newRow("refused") << "new" << true << QByteArray("550 Permission denied")
                             << QByteArrayList{"MKD new"} << QStringList{"..", "pub", "a.txt"};
    // Cancelling the dialog sends nothing.
    QTest::newRow("cancelled") << "new" << false << QByteArray() << QByteArrayList{}
                               << QStringList{"..", "pub", "a.txt"};
}

void TestFolderView::newFolder()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArrayList, wire);
    QFETCH(QStringList, rows);

    ConsoleFixture f;
    f.ScriptConnect();
    // Each expected command gets the row's reply; an empty wire adds nothing to the script.
    for (const QByteArray& line : wire)
        f.server.expect(line).reply(reply);
    QVERIFY(f.Connect());
    // Records the transcript length after connecting, so that only what the dialog caused is
    // compared.
    const qsizetype sent = f.server.transcript().size();
    auto answer = answerModal<CNewFolderDlg>([&](CNewFolderDlg& dlg) {
        dlg.findChild<QLineEdit*>(QStringLiteral("folderEdit"))->setText(typed);
        dlg.findChild<QPushButton*>(ok ? QStringLiteral("okButton")
                                       : QStringLiteral("cancelButton"))
            ->click();
    });
    f.dlg->Control<QPushButton>(IDC_NEW_FOLDER)->click();
    QVERIFY(answer->answered());
    QVERIFY(ScriptDone(f));
    QCOMPARE(f.server.transcript().mid(sent), wire);
    QCOMPARE(names(*f.dlg), rows);
    // Four rows means a folder was added, and it must show the folder marker.
    if (rows.size() == 4)
        QCOMPARE(cell(*f.dlg, rows.last(), CFolderModel::kSizeColumn), QStringLiteral("[資料夾]"));
}

void TestFolderView::deleteEntry_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer"); // the box's button
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QByteArrayList>("wire");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("rows");

    const QStringList all{"..", "pub", "a.txt"};
    const QString file = QStringLiteral("確定要刪除 a.txt?");
    // Yes sends DELE, and the row is removed without listing the folder again.
    QTest::newRow("file, yes") << "a.txt" << int(QMessageBox::Yes) << file
                               << QByteArrayList{"DELE a.txt"} << QByteArray("250 Deleted")
                               << QStringList{"..", "pub"};
    // A refused DELE leaves every row in place.
    QTest::newRow("file, yes, refused")
        << "a.txt" << int(QMessageBox::Yes) << file << QByteArrayList{"DELE a.txt"}
        << QByteArray("550 Permission denied") << all;
    QTest::newRow("file, no") << "a.txt" << int(QMessageBox::No) << file << QByteArrayList{}
                              << QByteArray() << all;
    // A folder's question says that its contents go too, and how to stay out of it.
    QTest::newRow("folder, no") << "pub" << int(QMessageBox::No)
                                << QStringLiteral(
                                       "確定要刪除資料夾 pub 及其中所有的檔案與子資料夾?\n"
                                       "刪除後無法復原；按「否」取消。")
                                << QByteArrayList{} << QByteArray() << all;
    // ".." is never deleted, and the user hears why.
    QTest::newRow("parent row") << ".." << int(QMessageBox::Ok)
                                << QStringLiteral("「..」代表上一層資料夾，不能在這裡刪除。\n"
                                                  "要刪除這個資料夾，請先回到上一層，再選取它。")
                                << QByteArrayList{} << QByteArray() << all;
}

void TestFolderView::deleteEntry()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QByteArrayList, wire);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, rows);

    ConsoleFixture f;
    f.ScriptConnect();
    for (const QByteArray& line : wire)
        f.server.expect(line).reply(reply);
    QVERIFY(f.Connect());
    const qsizetype sent = f.server.transcript().size();
    select(*f.dlg, name);

    QString text, title;
    std::unique_ptr<ModalAnswer> box =
        AnswerBox(QMessageBox::StandardButton(answer), &text, &title);
    f.dlg->Control<QPushButton>(IDC_DELETE_ENTRY)->click();
    QVERIFY(ScriptDone(f));
    QVERIFY(box->answered());
    // QTEST compares the captured box text with the current row's "asked" column.
    QTEST(text, "asked");
    QCOMPARE(f.server.transcript().mid(sent), wire);
    QCOMPARE(names(*f.dlg), rows);
}

void TestFolderView::keys()
{
    ConsoleFixture f;
    f.ScriptConnect();
    QVERIFY(f.Connect());

    // Enter on a folder goes in; the command line's default button does not fire.
    f.ScriptShow("/home/admin/pub/", File("inside.txt"));
    select(*f.dlg, "pub");
    // The Return goes to the list and enters "pub"; that is the second CWD after the one from
    // connecting.
    key(*f.dlg, Qt::Key_Return);
    QVERIFY(ScriptDone(f));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin/pub"));
    QCOMPARE(Cwds(f).size(), 2);

    // Delete on "..": the user hears why nothing happens, and nothing is sent.
    const qsizetype sent = f.server.transcript().size();
    // Delete on ".." must show a box that is answered with Ok, and it must send nothing.
    auto told = AnswerBox(QMessageBox::Ok);
    select(*f.dlg, "..");
    key(*f.dlg, Qt::Key_Delete);
    // QTRY_VERIFY polls, because the box may open after the key event returns.
    QTRY_VERIFY(told->answered());
    // Released so the next box is answered by the Yes answer instead.
    told.reset();

    // Delete on a file asks and deletes.
    f.server.expect("DELE inside.txt").reply("250 Deleted");
    auto yes = AnswerBox(QMessageBox::Yes);
    select(*f.dlg, "inside.txt");
    key(*f.dlg, Qt::Key_Delete);
    QVERIFY(ScriptDone(f));
    QVERIFY(yes->answered());
    // Since the snapshot taken before Delete on "..", only the DELE has gone out.
    QCOMPARE(f.server.transcript().mid(sent), QList<QByteArray>{"DELE inside.txt"});
    QCOMPARE(names(*f.dlg), QStringList{".."});

    // Disconnected: the view is empty and the keys do nothing.
    f.server.expect("QUIT").reply("221 Bye");
    f.dlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    QVERIFY(ScriptDone(f));
    QCOMPARE(f.dlg->Browser()->Model()->rowCount(), 0);
    auto none = AnswerBox(QMessageBox::No);
    key(*f.dlg, Qt::Key_Delete);
    key(*f.dlg, Qt::Key_Return);
    QTest::qWait(100);
    // Neither key opens a box while disconnected.
    QVERIFY(!none->answered());
    // QUIT is still the last line, so neither key sent anything.
    QCOMPARE(f.server.transcript().last(), QByteArray("QUIT"));
}

// In the window: Ctrl+A and Delete ask once and delete every row but "..", by the window's
// delete button; F5 lists again; F2 with several rows renames nothing.
void TestFolderView::severalRowsInTheWindow()
{
    ConsoleFixture f;
    f.ScriptConnect();
    QVERIFY(f.Connect());
    const qsizetype sent = f.server.transcript().size();
    // Scripts the tree removal of pub, then DELE a.txt, then one listing of /home/admin.
    f.server.expect("PWD").reply("257 \"/home/admin\"");
    f.server.expect("CWD pub").reply("250 ok").expect("PWD").reply("257 \"/home/admin/pub\"");
    // pub's own listing is empty, so the removal goes straight to CDUP and RMD.
    f.ScriptList("");
    f.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/home/admin\"");
    f.server.expect("RMD pub").reply("250 Removed");
    f.server.expect("DELE a.txt").reply("250 Deleted");
    f.ScriptShow("/home/admin", File("left.txt"));

    QString asked;
    auto yes = AnswerBox(QMessageBox::Yes, &asked);
    f.dlg->FolderList()->setFocus();
    QTest::keyClick(f.dlg->FolderList(), Qt::Key_A, Qt::ControlModifier);
    // Ctrl+A selects all three rows, but with ".." left out two entries remain.
    QCOMPARE(f.dlg->Browser()->SelectedItems().size(), 2);
    key(*f.dlg, Qt::Key_Delete);
    QVERIFY(ScriptDone(f));
    QVERIFY(yes->answered());
    // The single question counts two entries.
    QVERIFY(asked.contains(QStringLiteral("2 個項目")));
    QCOMPARE(names(*f.dlg), (QStringList{"..", "left.txt"}));

    // F5 reads the server's folder with PWD before listing it again.
    f.server.expect("PWD").reply("257 \"/home/admin\"");
    f.ScriptShow("/home/admin", File("left.txt") + File("new.txt"));
    key(*f.dlg, Qt::Key_F5);
    QVERIFY(ScriptDone(f));
    QCOMPARE(names(*f.dlg), (QStringList{"..", "left.txt", "new.txt"}));

    const qsizetype listed = f.server.transcript().size();
    QTest::keyClick(f.dlg->FolderList(), Qt::Key_A, Qt::ControlModifier);
    // F2 with several entries selected opens no dialog and sends nothing.
    key(*f.dlg, Qt::Key_F2);
    QTest::qWait(100);
    QCOMPARE(f.server.transcript().size(), listed);
    // The transcript grew since connecting, from the delete and the refresh.
    QVERIFY(f.server.transcript().size() > sent);
}

// "quit" ends the session as the disconnect button does: the view empties, its controls are
// off, and the folder is remembered.
void TestFolderView::notConnected()
{
    ConsoleFixture f;
    f.ScriptConnect();
    f.server.expect("QUIT").reply("221 Bye");
    QVERIFY(f.Connect());
    QCOMPARE(names(*f.dlg), (QStringList{"..", "pub", "a.txt"}));
    // "quit" typed at the command line sends QUIT, as the disconnect button does.
    f.Enter(QStringLiteral("quit"));
    QVERIFY(ScriptDone(f));
    QCOMPARE(names(*f.dlg), QStringList());
    QVERIFY(!f.dlg->Control(IDC_REFRESH)->isEnabled());
    QVERIFY(!f.dlg->Control(IDC_FOLDER_LIST)->isEnabled());
    // The folder is kept in RemoteDir after the session ends.
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/home/admin"));
}

QTEST_MAIN(TestFolderView)
// Rows are built while the listing arrives; a listing that breaks off counts for nothing, so
// the rows that came before the break must not show.
void TestFolderView::brokenListingShowsNoRows()
{
    ConsoleFixture f;
    // A single line of over 70 KiB sits between good lines, and the client rejects it.
    const QByteArray overlong = QByteArray(70 * 1024, 'x') + "\r\n";
    QVERIFY(ConnectAt(f, "/pub", Dir("a") + File("b.txt") + overlong + File("c.txt")));
    // The two rows parsed before the long line are dropped; only the view's own ".." is shown.
    QCOMPARE(names(*f.dlg), QStringList{".."});
    QCOMPARE(selected(*f.dlg), QStringLiteral(".."));
    QVERIFY(f.texts().contains("Listing line too long"));
}

void TestFolderView::sorterWhileArriving_data()
{
    QTest::addColumn<int>("chunk");
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("parentFirst");
    // Chunk sizes run from one to more than the count, with and without a leading "..".
    QTest::newRow("chunks of one") << 1 << 57 << true;
    QTest::newRow("chunks of three, at the root") << 3 << 100 << false;
    QTest::newRow("uneven last chunk") << 7 << 1000 << true;
    QTest::newRow("one chunk") << 4096 << 300 << true;
    QTest::newRow("runs of many lengths") << 16 << 5000 << false;
    // With count 0 and parentFirst, the sorter still gets the one ".." item.
    QTest::newRow("nothing listed") << 4 << 0 << true;
}

// Rows sorted while they arrive come out exactly as a stable sort of the whole folder by the
// view's order puts them: equal names keep their listed order, whatever the chunks were.
void TestFolderView::sorterWhileArriving()
{
    QFETCH(int, chunk);
    QFETCH(int, count);
    QFETCH(bool, parentFirst);
    // Few distinct names, so that many rows compare equal; a ".." row inside as well.
    const QStringList names = {QStringLiteral("b"),  QStringLiteral("B"),    QStringLiteral("a"),
                               QStringLiteral("Ä"),  QStringLiteral("ä"),    QStringLiteral("ß"),
                               QStringLiteral("SS"), QStringLiteral("檔案"), QStringLiteral(".."),
                               QStringLiteral("10"), QStringLiteral("9"),    QString()};
    std::vector<FolderItem> listed;
    if (parentFirst)
        listed.push_back(FolderItem::NewFolder("..", QStringLiteral("..")));
    for (int i = 0; i < count; ++i) {
        // (i * 7 + i / 5) % 12 walks the names in a pattern that shifts every five entries, so
        // equal names land in different chunks. For example, i = 1 gives names[7] and i = 5 gives
        // 36 % 12 = 0, "b" again.
        const QString name = names[(i * 7 + i / 5) % names.size()];
        FtpFileInfo info;
        info.m_szFullName = name.toUtf8();
        // Every fourth entry is a folder.
        info.m_attribute = (i % 4 == 0) ? FtpFileInfo::kDirectory : 0;
        listed.push_back(FolderItem::FromEntry(info, name));
    }
    // m_nSize is overwritten with the listed position, so the comparison can tell equal items
    // apart.
    for (size_t i = 0; i < listed.size(); ++i)
        listed[i].m_nSize = qint64(i); // the listed position, to see the order of equals

    std::vector<FolderItem> expected = listed;
    // stable_sort keeps equal items in listed order, which makes it the reference the chunked
    // sorter must match.
    std::stable_sort(
        expected.begin(), expected.end(),
        [](const FolderItem& a, const FolderItem& b) { return CompareFolderItems(a, b, 0) < 0; });
    CFolderSorter sorter(chunk);
    for (const FolderItem& item : listed)
        sorter.Add(item);
    // Starts at -2, a value neither expected outcome can equal, so the check below proves that
    // Take wrote firstAt.
    int firstAt = -2;
    const std::vector<FolderItem> sorted = sorter.Take(firstAt);

    QCOMPARE(sorted.size(), expected.size());
    for (size_t i = 0; i < sorted.size(); ++i)
        QCOMPARE(sorted[i].m_nSize, expected[i].m_nSize);
    // firstAt must be where the first listed item, size 0, landed after sorting, or -1 when
    // nothing was added.
    const auto first = std::find_if(sorted.begin(), sorted.end(),
                                    [](const FolderItem& item) { return item.m_nSize == 0; });
    QCOMPARE(firstAt, first == sorted.end() ? -1 : int(first - sorted.begin()));
    // Taken: the sorter starts again empty.
    QVERIFY(sorter.Take(firstAt).empty());
    QCOMPARE(firstAt, -1);
}

#include "tst_folderview.moc"
