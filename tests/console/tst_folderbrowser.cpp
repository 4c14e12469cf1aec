// The folder browser on its own, over a list and a client, without the main window.
#include "ConsoleFixture.h"
#include "ModalAnswer.h"
#include "ScriptedFtpServer.h"
#include "console/FolderBrowser.h"
#include "console/FolderItem.h"
#include "console/FolderModel.h"
#include "console/RenameDlg.h"
#include "console/SessionCodec.h"
#include "controls/SkinListCtrl.h"
#include "ftp/FtpClient.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

// A browser over a list, logged in to a scripted server and showing /pub. The script runs
// on; a test appends what should come next.
struct BrowserFixture
{
    ScriptedFtpServer server; // declared first: outlives the client
    CFtpClient ftp;
    CSkinListCtrl list;
    CSessionCodec codec;
    std::unique_ptr<CFolderBrowser> browser;
    QStringList refusedTexts; // what the encoder could not hold
    qsizetype nShown = 0;     // transcript lines up to the first listing

    BrowserFixture()
    {
        ftp.SetTimeout(3000);
        // The list is sized and shown so that visualRect returns real row geometry, which
        // RowCentre and every click, context menu and drop in these tests aim at.
        list.resize(500, 300);
        list.show();
        // The last argument is the browser's text encoder. It returns the codec's bytes, or an
        // empty optional when the codec cannot hold the text; in that case it also records the
        // text in refusedTexts, which the "not in big5" rename row checks.
        browser = std::make_unique<CFolderBrowser>(ftp, codec, &list, [this](const QString& t) {
            std::optional<QByteArray> bytes = codec.Encode(t);
            if (!bytes)
                refusedTexts << t;
            return bytes;
        });
    }

    // Appends one folder display to the running script: CWD to /pub, ASCII type, passive mode,
    // then LIST over a data connection that carries the listing and is closed before the final
    // 226. Start uses it, and so does each test that expects the folder to be listed again.
    void ScriptShow(const QByteArray& listing)
    {
        server.expect("CWD /pub").reply("250 ok");
        server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
        server.expect("LIST").reply("150 ok").acceptData().sendData(listing).closeData();
        server.reply("226 done");
    }

    // Returns false if the server does not start, the login fails, the folder cannot be shown or
    // the script is not used up. The greeting and login come from ConsoleFixture, and they are
    // queued ahead of the listing script.
    bool Start(const QByteArray& listing)
    {
        ConsoleFixture::ScriptGreeting(server);
        ScriptShow(listing);
        // The whole opening script is queued before the server starts. The || stops at the first
        // failure, so Login is not tried when start fails.
        if (!server.start() || !ftp.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"),
                                          QByteArray("secret"), server.port(), true))
            return false;
        // waitForScriptEnd confirms that each scripted step, up to the 226 after LIST, was
        // consumed before the transcript length is taken.
        const bool shown = browser->ShowFolder("/pub") && server.waitForScriptEnd();
        // Everything up to and including the first listing is counted here, so Sent returns only
        // what a test's own actions caused.
        nShown = server.transcript().size();
        return shown;
    }

    // What the server got after the first listing.
    QByteArrayList Sent() const { return server.transcript().mid(nShown); }

    // Rows are looked up by the shown name, not by the listed bytes, so a Big5 entry is found by
    // its decoded text.
    int Row(const QString& name) const { return browser->Model()->FindName(name); }
    // Lists rows in model order, ".." included, which is why every expected list for /pub starts
    // with "..".
    QStringList Names() const
    {
        QStringList names;
        for (int row = 0; row < browser->Model()->rowCount(); ++row)
            names << browser->Model()->Item(row)->m_strDisplayName;
        return names;
    }
    // SelectedItems differs from the list's own selection: it leaves ".." out and follows view
    // order, and the tests compare against that.
    QStringList SelectedNames() const
    {
        QStringList names;
        for (const FolderItem& item : browser->SelectedItems())
            names << item.m_strDisplayName;
        return names;
    }
    // Selects the rows by name, as Ctrl+click would.
    void Select(const QStringList& names)
    {
        // Clearing first makes the given names the whole selection. Each setCurrentIndex with
        // Select|Rows adds a full row and moves the current row, so the last name given ends up as
        // the current one.
        list.selectionModel()->clearSelection();
        for (const QString& name : names) {
            const QModelIndex index = browser->Model()->index(Row(name), 0);
            list.selectionModel()->setCurrentIndex(index, QItemSelectionModel::Select |
                                                              QItemSelectionModel::Rows);
        }
    }
    // Gives the centre of the name's first-column cell, in viewport coordinates.
    QPoint RowCentre(const QString& name) const
    {
        return list.visualRect(browser->Model()->index(Row(name), 0)).center();
    }
};

// The listing holds two folders and two files in listed order. The view puts folders first and
// sorts by name, so Names gives "..", "my docs", "sub", "a.txt", "b.txt".
const QByteArray kListing = "drwxr-xr-x 2 u g 4096 Dec 12  2023 sub\r\n"
                            "drwxr-xr-x 2 u g 4096 Dec 12  2023 my docs\r\n"
                            "-rw-r--r-- 1 u g 1536 Dec 12  2023 a.txt\r\n"
                            "-rw-r--r-- 1 u g 10 Dec 12  2023 b.txt\r\n";

// 許可.txt in Big5: the second byte of 許 is a backslash.
const QByteArray kBig5Name = "\xb3\\\xa5i.txt";
// The Big5 name is listed beside a plain ASCII one. Renames and copy-path therefore meet a name
// whose bytes include a backslash next to one that needs no encoding.
const QByteArray kBig5Listing = "-rw-r--r-- 1 u g 10 Dec 12  2023 " + kBig5Name +
                                "\r\n"
                                "-rw-r--r-- 1 u g 10 Dec 12  2023 a.txt\r\n";

// Builds drag data that carries only URLs. The caller owns it and must keep it alive across the
// enter, move and drop events that all point to it.
std::unique_ptr<QMimeData> Urls(const QList<QUrl>& urls)
{
    auto mime = std::make_unique<QMimeData>();
    mime->setUrls(urls);
    return mime;
}

} // namespace

class TestFolderBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normaliseRemoteDir_data();
    void normaliseRemoteDir();
    void openedFileIsHandedOn_data();
    void openedFileIsHandedOn();
    void selectionNeverHoldsParent();
    void rename_data();
    void rename();
    void renameDialogSelectsBaseName_data();
    void renameDialogSelectsBaseName();
    void deleteSeveral_data();
    void deleteSeveral();
    void menuStates_data();
    void menuStates();
    void menuRequests();
    void copyPath();
    void drop_data();
    void drop();
};

// Each row pairs an input with the form NormaliseRemoteDir keeps. Runs of separators collapse to
// one slash, a trailing slash is dropped and empty becomes "/". In these rows backslashes act as
// separators only where the path has no forward slash; for example "///a////b///" gives "/a/b".
void TestFolderBrowser::normaliseRemoteDir_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("empty is root") << QByteArray() << QByteArray("/");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("trailing slash") << QByteArray("/pub/") << QByteArray("/pub");
    // With no forward slash in the path, a doubled backslash collapses to a single separator just
    // as a single one does.
    QTest::newRow("backslashes") << QByteArray("\\pub\\\\data\\") << QByteArray("/pub/data");
    QTest::newRow("many slashes") << QByteArray("///a////b///") << QByteArray("/a/b");
    // This path already uses forward slashes, so the backslash between x and y is kept as part of
    // the name.
    QTest::newRow("backslash in a unix name") << QByteArray("/x\\y/") << QByteArray("/x\\y");
    // The 0x5c here is the second byte of a two-byte character and must not become a separator.
    // The path has a forward slash, so it is kept.
    QTest::newRow("big5 second byte 0x5c")
        << QByteArray("/\xa5\\\xaf\xe0") << QByteArray("/\xa5\\\xaf\xe0");
    // A drive letter gets no leading slash: "C:\\pub\\" becomes "C:/pub".
    QTest::newRow("windows drive") << QByteArray("C:\\pub\\") << QByteArray("C:/pub");
}

void TestFolderBrowser::normaliseRemoteDir()
{
    QFETCH(QByteArray, path);
    // QTEST compares the result with the "kept" column of the current row.
    QTEST(CFolderBrowser::NormaliseRemoteDir(path), "kept");
}

// A file opened with a double-click or Enter goes to whoever handles files, with its listed
// bytes; nothing is sent and the folder stays.
void TestFolderBrowser::openedFileIsHandedOn_data()
{
    // true presses Enter on the selected row and false double-clicks it; both must emit fileOpened
    // exactly once.
    QTest::addColumn<bool>("enter");
    QTest::newRow("double-click") << false;
    QTest::newRow("enter") << true;
}

void TestFolderBrowser::openedFileIsHandedOn()
{
    QFETCH(bool, enter);
    // This test sets up its own server, client and list, with an encoder that simply returns the
    // text's UTF-8 bytes.
    ScriptedFtpServer server;
    ConsoleFixture::ScriptGreeting(server);
    // This is the same display script as ScriptShow, with a listing whose file name is given as
    // raw bytes.
    server.expect("CWD /pub")
        .reply("250 ok")
        .expect("TYPE A")
        .reply("200 ok")
        .expect("PASV")
        .replyPasv()
        .expect("LIST")
        .reply("150 ok")
        .acceptData()
        .sendData("drwxr-xr-x 2 u g 4096 Dec 12  2023 sub\r\n"
                  "-rw-r--r-- 1 u g 1536 Dec 12  2023 \xe5\xa0\xb1\xe8\xa1\xa8.csv\r\n")
        .closeData()
        .reply("226 done");
    QVERIFY(server.start());
    CFtpClient ftp;
    ftp.SetTimeout(3000);
    QVERIFY(ftp.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"), QByteArray("secret"),
                      server.port(), true));
    CSkinListCtrl list;
    list.resize(400, 300);
    list.show();
    CSessionCodec codec;
    CFolderBrowser browser(ftp, codec, &list, [](const QString& text) { return text.toUtf8(); });
    QList<FolderItem> opened;
    // Collects every opened item; each action must add exactly one.
    connect(&browser, &CFolderBrowser::fileOpened, this,
            [&](const FolderItem& item) { opened << item; });
    QVERIFY(browser.ShowFolder("/pub"));
    QVERIFY(server.waitForScriptEnd());
    // Takes a snapshot of everything the server got so far. The transcript must still equal it
    // after the open, which shows that opening a file sends nothing.
    const QList<QByteArray> sent = server.transcript();

    // The row exists only if the listed bytes were decoded to exactly this text.
    const int row = browser.Model()->FindName(QStringLiteral("報表.csv"));
    QVERIFY(row >= 0);
    list.SelectRow(row);
    if (enter) {
        QTest::keyClick(&list, Qt::Key_Return);
    } else {
        // A single click first makes the row current; the double-click at the same point then
        // opens it.
        const QPoint at = list.visualRect(browser.Model()->index(row, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(opened.size(), 1);
    // The item carries the name's bytes as listed, not a re-encoding of the shown text, and the
    // size parsed from the listing line.
    QCOMPARE(opened[0].m_baName, QByteArray("\xe5\xa0\xb1\xe8\xa1\xa8.csv"));
    QCOMPARE(opened[0].m_nSize, 1536);
    // Waits so that any command the open might have queued would reach the server before the
    // transcripts are compared.
    QTest::qWait(100);
    QCOMPARE(server.transcript(), sent);
    QCOMPARE(browser.RemoteDir(), QByteArray("/pub"));
}

// Ctrl+A and Shift+arrows select many rows; what the actions take is in view order and never
// "..", while the current row stays what Enter and the existing callers use.
void TestFolderBrowser::selectionNeverHoldsParent()
{
    BrowserFixture f;
    QVERIFY(f.Start(kListing));
    QCOMPARE(f.Names(), (QStringList{"..", "my docs", "sub", "a.txt", "b.txt"}));
    f.list.setFocus();
    // Ctrl+A selects all five rows in the list, ".." included, while SelectedNames leaves ".."
    // out.
    QTest::keyClick(&f.list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.list.SelectedRows().size(), 5);
    QCOMPARE(f.SelectedNames(), (QStringList{"my docs", "sub", "a.txt", "b.txt"}));

    f.list.SelectRow(0);
    // Starting from row 0, two Shift+Down presses extend the selection to rows 0 to 2. ".." is
    // dropped from it, and the current row ends on "sub".
    QTest::keyClick(&f.list, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(&f.list, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(f.SelectedNames(), (QStringList{"my docs", "sub"}));
    // SelectedItem follows the current row, not the first selected row.
    QCOMPARE(f.browser->SelectedItem()->m_strDisplayName, QStringLiteral("sub"));

    // Ctrl+click adds a row; the clicked row becomes the current one.
    QTest::mouseClick(f.list.viewport(), Qt::LeftButton, Qt::ControlModifier,
                      f.RowCentre(QStringLiteral("b.txt")));
    QCOMPARE(f.SelectedNames(), (QStringList{"my docs", "sub", "b.txt"}));
    QCOMPARE(f.browser->SelectedItem()->m_strDisplayName, QStringLiteral("b.txt"));

    // With only ".." selected, SelectedItems is empty, but SelectedItem still returns the ".."
    // item, so Enter can still go up.
    f.list.SelectRow(0);
    QVERIFY(f.browser->SelectedItems().isEmpty());
    QVERIFY(f.browser->SelectedItem()->IsParent());
}

// Each row drives one F2 rename. It gives the listing, the row picked, the text typed into the
// dialog, the expected commands and replies in order, whether the folder is listed again, and the
// text a refusal box must contain.
void TestFolderBrowser::rename_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArrayList>("wire"); // command, reply, command, reply...
    QTest::addColumn<bool>("relisted");
    QTest::addColumn<QString>("refusal"); // in the box; empty: no box

    const QByteArray renamed = "drwxr-xr-x 2 u g 4096 Dec 12  2023 old docs\r\n";
    QTest::newRow("folder with spaces")
        << kListing << "my docs"
        << "old docs" << QByteArrayList{"RNFR my docs", "350 Ready", "RNTO old docs", "250 Renamed"}
        << true << QString();
    // The typed name must go out as the codec's bytes, while RNFR carries the listed bytes
    // unchanged, backslash included.
    QTest::newRow("big5 both ways")
        << kBig5Listing << QStringLiteral("許可.txt") << QStringLiteral("報告.txt")
        << QByteArrayList{"RNFR " + kBig5Name, "350 Ready", "RNTO \xb3\xf8\xa7i.txt", "250 Renamed"}
        << true << QString();
    // A refused RNFR stops the rename before RNTO, and the server's reply is shown in the box.
    QTest::newRow("RNFR refused") << kListing << "a.txt"
                                  << "c.txt"
                                  << QByteArrayList{"RNFR a.txt", "550 a.txt: No such file"}
                                  << false << "550 a.txt: No such file";
    QTest::newRow("RNTO refused") << kListing << "a.txt"
                                  << "b.txt"
                                  << QByteArrayList{"RNFR a.txt", "350 Ready", "RNTO b.txt",
                                                    "553 Not allowed"}
                                  << false << "553 Not allowed";
    // Typing the name unchanged sends nothing and shows no box.
    QTest::newRow("unchanged") << kListing << "a.txt"
                               << "a.txt" << QByteArrayList{} << false << QString();
    // A typed line break stops the rename before anything is sent; the test checks that the whole
    // transcript after the listing is empty.
    QTest::newRow("line break") << kListing << "a.txt"
                                << "x\nDELE b.txt" << QByteArrayList{} << false << QString();
    // If the codec cannot encode the typed name, nothing is sent and the encoder records the text
    // as refused.
    QTest::newRow("not in big5") << kBig5Listing << "a.txt" << QStringLiteral("€😀.txt")
                                 << QByteArrayList{} << false << QString();
}

void TestFolderBrowser::rename()
{
    QFETCH(QByteArray, listing);
    QFETCH(QString, row);
    QFETCH(QString, typed);
    QFETCH(QByteArrayList, wire);
    QFETCH(bool, relisted);
    QFETCH(QString, refusal);

    BrowserFixture f;
    QVERIFY(f.Start(listing));
    // Adds the command/reply pairs to the script in order; the loop reads the list two entries at
    // a time.
    for (qsizetype i = 0; i + 1 < wire.size(); i += 2)
        f.server.expect(wire[i]).reply(wire[i + 1]);
    QByteArray newName;
    if (relisted) {
        // The new name is the RNTO argument, wire[2] minus its five-character "RNTO " prefix, so
        // "RNTO old docs" gives "old docs". The listing that follows adds it as a file so the
        // browser can select it.
        newName = wire[2].mid(5);
        f.ScriptShow(listing + "-rw-r--r-- 1 u g 10 Dec 12  2023 " + newName + "\r\n");
    }

    QString prefilled;
    // Answers the rename dialog when it opens: records the prefilled name, types the row's text
    // and presses OK.
    auto answer = answerModal<CRenameDlg>([&](CRenameDlg& dlg) {
        auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("renameEdit"));
        prefilled = edit->text();
        edit->setText(typed);
        dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    });
    QString shown;
    // Any message box is read and closed; answered() later tells whether one appeared at all.
    auto box = answerModal<QMessageBox>([&](QMessageBox& b) {
        shown = b.text();
        b.close();
    });
    f.list.SelectRow(f.Row(row));
    f.list.setFocus();
    // F2 on the focused list opens the rename dialog for the current row.
    QTest::keyClick(&f.list, Qt::Key_F2);
    QVERIFY(answer->answered());
    QCOMPARE(prefilled, row);
    QVERIFY(f.server.waitForScriptEnd());
    // Waits briefly so that a relisting or box following the last scripted reply has run.
    QTest::qWait(50);

    QByteArrayList expected;
    for (qsizetype i = 0; i < wire.size(); i += 2)
        expected << wire[i];
    const QByteArrayList sent = f.Sent();
    // The sent commands must begin with the expected ones, and more lines follow them only when
    // the folder was listed again.
    QCOMPARE(sent.mid(0, expected.size()), expected);
    QCOMPARE(sent.size() > expected.size(), relisted);
    QCOMPARE(box->answered(), !refusal.isEmpty());
    if (!refusal.isEmpty())
        QVERIFY2(shown.contains(refusal), qPrintable(shown));
    if (relisted)
        QCOMPARE(f.browser->SelectedItem()->m_baName, newName);
    if (typed.contains(QLatin1Char('\n')))
        QCOMPARE(sent, QByteArrayList{});
    // The refused text is checked only when the codec cannot encode the typed text, and then it
    // must be that one text alone.
    if (!f.codec.Encode(typed))
        QCOMPARE(f.refusedTexts, QStringList{typed});
}

void TestFolderBrowser::renameDialogSelectsBaseName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("selected");
    // For a file, the text before the last dot is selected: "report.2024.csv" gives "report.2024".
    QTest::newRow("file") << "report.2024.csv" << false << "report.2024";
    QTest::newRow("no extension") << "README" << false << "README";
    // Here the only dot is the first character, so the whole name is selected.
    QTest::newRow("hidden file") << ".profile" << false << ".profile";
    // A folder's name is selected whole, even when it has a dot.
    QTest::newRow("folder with a dot") << "v1.2" << true << "v1.2";
}

void TestFolderBrowser::renameDialogSelectsBaseName()
{
    QFETCH(QString, name);
    QFETCH(bool, folder);
    CRenameDlg dlg(name, folder);
    // The dialog is shown so that the edit's selection and the box raised from OK behave as in
    // use.
    dlg.show();
    auto* edit = dlg.findChild<QLineEdit*>(QStringLiteral("renameEdit"));
    QCOMPARE(edit->text(), name);
    QTEST(edit->selectedText(), "selected");

    // An empty name is refused in the dialog, which stays open.
    QString refusal;
    auto box = answerModal<QMessageBox>([&](QMessageBox& b) {
        refusal = b.text();
        b.close();
    });
    // Clearing the edit and pressing OK must raise a box with some text and leave the dialog
    // visible.
    edit->clear();
    dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
    QVERIFY(box->answered());
    QVERIFY(dlg.isVisible());
    QVERIFY(!refusal.isEmpty());
}

void TestFolderBrowser::deleteSeveral_data()
{
    QTest::addColumn<QByteArray>("dele"); // the reply to DELE b.txt
    QTest::addColumn<QString>("failed");  // named in the closing box; empty: no box
    // "all deleted" expects no box after the question; "one refused" expects a second box naming
    // b.txt.
    QTest::newRow("all deleted") << QByteArray("250 Deleted") << QString();
    QTest::newRow("one refused") << QByteArray("550 Permission denied") << QStringLiteral("b.txt");
}

// One question for the lot, each entry deleted its own way, one listing at the end.
void TestFolderBrowser::deleteSeveral()
{
    QFETCH(QByteArray, dele);
    QFETCH(QString, failed);

    BrowserFixture f;
    QVERIFY(f.Start(kListing));
    // The folder goes through the tree removal, the files by DELE, in the view's order.
    f.server.expect("PWD").reply("257 \"/pub\"");
    // Each CWD and CDUP is followed by PWD. sub's listing arrives empty, so nothing inside it is
    // deleted before CDUP and RMD.
    f.server.expect("CWD sub").reply("250 ok").expect("PWD").reply("257 \"/pub/sub\"");
    f.server.expect("TYPE A").reply("200 ok").expect("PASV").replyPasv();
    // acceptData then closeData with no sendData gives sub an empty listing.
    f.server.expect("LIST").reply("150 ok").acceptData().closeData().reply("226 done");
    f.server.expect("CDUP").reply("250 ok").expect("PWD").reply("257 \"/pub\"");
    f.server.expect("RMD sub").reply("250 Removed");
    f.server.expect("DELE a.txt").reply("250 Deleted");
    f.server.expect("DELE b.txt").reply(dele);
    // The closing listing holds only "my docs", the folder that was not selected, and it becomes
    // the view.
    f.ScriptShow("drwxr-xr-x 2 u g 4096 Dec 12  2023 my docs\r\n");

    // ".." is selected too, but the browser leaves it out, so three entries are deleted.
    f.Select({QStringLiteral(".."), QStringLiteral("sub"), QStringLiteral("a.txt"),
              QStringLiteral("b.txt")});
    // The question is answered Yes; a box after it is read and closed.
    QStringList boxes;
    // A 10 ms timer catches each modal box while OnDeleteEntry runs its own event loops. The
    // "seen" property keeps a box from being counted twice while it closes.
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("seen").toBool())
            return;
        box->setProperty("seen", true);
        boxes << box->text();
        // The question has a Yes button and gets it. A box without one, such as the closing
        // report, is just closed.
        if (QAbstractButton* yes = box->button(QMessageBox::Yes))
            yes->click();
        else
            box->close();
    });
    poll.start(10);
    f.browser->OnDeleteEntry();
    QVERIFY(f.server.waitForScriptEnd());
    QTest::qWait(50);
    QVERIFY(!boxes.isEmpty());
    // The question counts the three entries and says one of them is a folder.
    QVERIFY(boxes[0].contains(QStringLiteral("3 個項目")));
    QVERIFY(boxes[0].contains(QStringLiteral("1 個資料夾")));
    const QByteArrayList sent = f.Sent();
    // With the single CWD /pub, this shows the folder is listed again once for the whole batch,
    // not after each entry.
    QCOMPARE(sent.count("LIST"), 2); // the tree's own, and once again at the end
    QCOMPARE(sent.count("CWD /pub"), 1);
    // The rows come from the closing listing, so they do not depend on which DELE replies were
    // refusals.
    QCOMPARE(f.Names(), (QStringList{"..", "my docs"}));
    // A refused DELE adds exactly one box after the question.
    QCOMPARE(boxes.size(), failed.isEmpty() ? 1 : 2);
    if (!failed.isEmpty())
        QVERIFY(boxes[1].contains(failed));
}

void TestFolderBrowser::menuStates_data()
{
    QTest::addColumn<QStringList>("selected");
    QTest::addColumn<QString>("session"); // ready, offline (the window disables the list), busy
    QTest::addColumn<QStringList>("enabled");

    // Upload, new folder and refresh act on the folder itself, so they are enabled whatever is
    // selected while the session is ready.
    const QStringList always{"uploadAction", "newFolderAction", "refreshAction"};
    QTest::newRow("nothing selected") << QStringList{} << "ready" << always;
    // With only "..", open is enabled, to go up, but no action that works on entries is.
    QTest::newRow("'..' only") << QStringList{".."} << "ready"
                               << always + QStringList{"openAction"};
    QTest::newRow("one file") << QStringList{"a.txt"} << "ready"
                              << always + QStringList{"openAction", "downloadAction",
                                                      "renameAction", "deleteAction",
                                                      "copyPathAction"};
    QTest::newRow("one folder") << QStringList{"sub"} << "ready"
                                << always + QStringList{"openAction", "downloadAction",
                                                        "renameAction", "deleteAction",
                                                        "copyPathAction"};
    // Open follows the selected rows, two here, while rename counts entries with ".." left out,
    // one here, so rename stays enabled and open does not.
    QTest::newRow("'..' and a file")
        << QStringList{"..", "a.txt"} << "ready"
        << always + QStringList{"downloadAction", "renameAction", "deleteAction", "copyPathAction"};
    // Two entries: open and rename are off; download, delete and copy path take them all.
    QTest::newRow("two rows") << QStringList{"sub", "a.txt"} << "ready"
                              << always + QStringList{"downloadAction", "deleteAction",
                                                      "copyPathAction"};
    // Copy path needs no server, so it alone stays enabled offline or while a command waits.
    QTest::newRow("offline") << QStringList{"a.txt"} << "offline" << QStringList{"copyPathAction"};
    QTest::newRow("command waiting")
        << QStringList{"a.txt"} << "busy" << QStringList{"copyPathAction"};
}

void TestFolderBrowser::menuStates()
{
    QFETCH(QStringList, selected);
    QFETCH(QString, session);
    QFETCH(QStringList, enabled);

    BrowserFixture f;
    QVERIFY(f.Start(kListing));
    f.Select(selected);
    QStringList on;
    QStringList all;
    const auto read = [&] {
        // The menu returned by MakeContextMenu is owned here and freed when read returns.
        const std::unique_ptr<QMenu> menu(f.browser->MakeContextMenu(&f.list));
        for (QAction* action : menu->actions()) {
            if (action->isSeparator())
                continue;
            all << action->objectName();
            if (action->isEnabled())
                on << action->objectName();
        }
    };
    if (session == QLatin1String("offline")) {
        f.list.setEnabled(false);
        read();
    } else if (session == QLatin1String("busy")) {
        // Read while the client waits for a slow reply.
        f.server.expect("NOOP").delay(300).reply("200 ok");
        QTimer::singleShot(50, read);
        QCOMPARE(f.ftp.SendRaw("NOOP"), 200);
    } else {
        read();
    }
    // There are eight actions apart from separators in every state; only their enabled flags
    // differ.
    QCOMPARE(all.size(), 8);
    // Both lists are sorted because only which actions are enabled matters, not their menu order.
    std::sort(on.begin(), on.end());
    std::sort(enabled.begin(), enabled.end());
    QCOMPARE(on, enabled);
}

// The menu's download and upload are requests for whoever transfers; its other items run
// here. A real right-click opens it.
void TestFolderBrowser::menuRequests()
{
    BrowserFixture f;
    QVERIFY(f.Start(kListing));
    // Each download request adds one list of items, and each upload request adds the folder it
    // names.
    QList<QList<FolderItem>> downloads;
    QByteArrayList uploads;
    connect(f.browser.get(), &CFolderBrowser::downloadRequested, this,
            [&](const QList<FolderItem>& items) { downloads << items; });
    connect(f.browser.get(), &CFolderBrowser::uploadRequested, this,
            [&](const QByteArray& dir) { uploads << dir; });

    // Opens the context menu with a real context-menu event at a row's centre. 50 ms later, from
    // inside the menu's event loop, it picks the action by object name and presses Return.
    const auto choose = [&](const QString& name, const QString& at) {
        // The timer is set before sendEvent, because the popup blocks inside sendEvent until an
        // action is chosen.
        QTimer::singleShot(50, [name] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            QAction* action = menu->findChild<QAction*>(name);
            QVERIFY(action && action->isEnabled());
            menu->setActiveAction(action);
            QTest::keyClick(menu, Qt::Key_Return);
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, f.RowCentre(at),
                                f.list.viewport()->mapToGlobal(f.RowCentre(at)));
        QCoreApplication::sendEvent(f.list.viewport(), &event);
    };
    f.Select({QStringLiteral(".."), QStringLiteral("sub"), QStringLiteral("b.txt")});
    choose(QStringLiteral("downloadAction"), QStringLiteral("sub"));
    QCOMPARE(downloads.size(), 1);
    // The request holds the two entries in view order with ".." left out, and the folder is
    // flagged as one.
    QCOMPARE(downloads[0].size(), 2);
    QCOMPARE(downloads[0][0].m_baName, QByteArray("sub"));
    QVERIFY(downloads[0][0].IsFolder());
    QCOMPARE(downloads[0][1].m_baName, QByteArray("b.txt"));

    choose(QStringLiteral("uploadAction"), QStringLiteral("sub"));
    // Upload is requested for the folder shown, not for the row that was right-clicked.
    QCOMPARE(uploads, QByteArrayList{"/pub"});
    // Neither request sends anything; the transfer is left to whoever handles the signals.
    QCOMPARE(f.Sent(), QByteArrayList{});
}

void TestFolderBrowser::copyPath()
{
    BrowserFixture f;
    QVERIFY(f.Start(kBig5Listing + "drwxr-xr-x 2 u g 4096 Dec 12  2023 my docs\r\n"));
    f.Select({QStringLiteral(".."), QStringLiteral("my docs"), QStringLiteral("許可.txt")});
    const std::unique_ptr<QMenu> menu(f.browser->MakeContextMenu(&f.list));
    menu->findChild<QAction*>(QStringLiteral("copyPathAction"))->trigger();
    // Each path is the folder plus the entry's shown name. The paths are joined by newlines in
    // view order, with ".." skipped, so the folder comes before the file.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/pub/my docs\n/pub/許可.txt"));
}

void TestFolderBrowser::drop_data()
{
    QTest::addColumn<QString>("over"); // the row dropped on; empty: below the rows
    QTest::addColumn<QList<QUrl>>("urls");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("marked"); // the row under the cursor is marked while dragging
    QTest::addColumn<QByteArray>("into");

    // Two local paths, one with a space and one non-ASCII, which must reach the signal unchanged.
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/up/a b.txt")),
                            QUrl::fromLocalFile(QStringLiteral("/tmp/up/資料夾"))};
    // A drop on a folder row goes into that folder, and the row is marked while dragging.
    QTest::newRow("onto a folder")
        << "sub" << files << true << true << true << QByteArray("/pub/sub");
    QTest::newRow("onto a folder with a space")
        << "my docs" << files << true << true << true << QByteArray("/pub/my docs");
    // A drop on a file, on "..", or on empty space goes to the folder shown, and no row is marked.
    QTest::newRow("onto a file") << "a.txt" << files << true << true << false << QByteArray("/pub");
    QTest::newRow("onto '..'") << ".." << files << true << true << false << QByteArray("/pub");
    QTest::newRow("empty space") << "" << files << true << true << false << QByteArray("/pub");
    // A drop is refused unless every URL is a local file; one remote URL among local ones refuses
    // the whole drop.
    QTest::newRow("web address") << "sub"
                                 << QList<QUrl>{QUrl(QStringLiteral("https://example.com/a.txt"))}
                                 << true << false << false << QByteArray();
    QTest::newRow("local and remote")
        << "sub" << (files + QList<QUrl>{QUrl(QStringLiteral("ftp://example.com/x"))}) << true
        << false << false << QByteArray();
    // A disabled list, as when offline, refuses the drop.
    QTest::newRow("offline") << "sub" << files << false << false << false << QByteArray();
}

void TestFolderBrowser::drop()
{
    QFETCH(QString, over);
    QFETCH(QList<QUrl>, urls);
    QFETCH(bool, online);
    QFETCH(bool, taken);
    QFETCH(bool, marked);
    QFETCH(QByteArray, into);

    BrowserFixture f;
    QVERIFY(f.Start(kListing));
    f.list.setEnabled(online);
    QList<QPair<QStringList, QByteArray>> dropped;
    connect(f.browser.get(), &CFolderBrowser::filesDropped, this,
            [&](const QStringList& paths, const QByteArray& dir) {
                dropped.append({paths, dir});
            });

    const QPoint at =
        over.isEmpty() ? QPoint(20, f.list.viewport()->height() - 5) : f.RowCentre(over);
    const std::unique_ptr<QMimeData> mime = Urls(urls);
    QWidget* viewport = f.list.viewport();

    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                          Qt::NoModifier);
    // Each event starts unaccepted, so isAccepted reflects only the handler's choice.
    enter.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                        Qt::NoModifier);
    move.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &move);
    QCOMPARE(move.isAccepted(), taken);
    // DropRow is the row marked under the cursor during the move, or -1 when none is.
    QCOMPARE(f.list.DropRow(), marked ? f.Row(over) : -1);
    if (taken)
        QCOMPARE(move.dropAction(), Qt::CopyAction);

    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, mime.get(), Qt::LeftButton,
                    Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &drop);
    QCOMPARE(drop.isAccepted(), taken);
    // The mark is cleared once the drop has been handled.
    QCOMPARE(f.list.DropRow(), -1);
    // Waits in case filesDropped is delivered later than the drop event.
    QTest::qWait(20);
    QCOMPARE(dropped.size(), taken ? 1 : 0);
    if (taken) {
        QCOMPARE(dropped[0].first, (QStringList{QStringLiteral("/tmp/up/a b.txt"),
                                                QStringLiteral("/tmp/up/資料夾")}));
        QCOMPARE(dropped[0].second, into);
    }
    // A drop only hands the paths on; nothing goes to the server.
    QCOMPARE(f.Sent(), QByteArrayList{});
}

QTEST_MAIN(TestFolderBrowser)
#include "tst_folderbrowser.moc"
