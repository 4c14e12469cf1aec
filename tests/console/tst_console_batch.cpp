// The main window's batch transfers end to end: a selection with a folder downloaded, a local
// tree dropped onto the view, the replace answers for all, a cancel half-way down and up, names
// in both wire encodings of the demo server, and a server that lists names leading out of the
// chosen folder.
#include "DemoServer.h"
#include "FolderHelpers.h"
#include "ServerProcess.h"
#include "TestFiles.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "controls/SkinListCtrl.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"
#include "transfer/BatchSummaryDlg.h"
#include "transfer/BatchTransferDlg.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace FolderHelpers;
using namespace TestFiles;

namespace {

const QString kPassword = QStringLiteral("Batch-demo-4");
constexpr qint64 kBigSize = qint64(4) << 30;

// Bytes of every value, in a length that is no multiple of any buffer.
QByteArray Binary(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// A file of that size that takes no room: the server sends zeros for as long as it lasts.
bool SparseFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

// Every file and folder below `root`, as sorted paths relative to it.
QStringList Tree(const QString& root)
{
    QStringList paths;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << QDir(root).relativeFilePath(it.next());
    paths.sort();
    return paths;
}

// Answers what a batch command opens, as a user would, and notes each window in order:
// "folder <title>" for the folder dialog (given the path), "replace" for each replace question
// (answered with the button of that text), "box <text>" for other message boxes (first
// button), "summary <heading>" for the summary (closed). While the batch dialog is up,
// `whileRunning` is called with it at each look.
class BatchAnswers
{
public:
    explicit BatchAnswers(const QString& folder, const QString& replace = {},
                          std::function<void(CBatchTransferDlg&)> whileRunning = {})
        : m_strFolder(folder), m_strReplace(replace), m_fnWhileRunning(std::move(whileRunning))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start(10);
    }

    QStringList Seen() const { return m_listSeen; }
    int Asked() const { return m_nAsked; }
    // The summary's whole text (heading, then a line per note).
    QString Summary() const { return m_strSummary; }
    // A success box, a failure box or the summary has been answered: the command is over.
    bool Ended() const { return m_bEnded; }
    bool BatchShown() const { return m_bBatchShown; }

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* batch = qobject_cast<CBatchTransferDlg*>(modal)) {
            m_bBatchShown = true;
            if (m_fnWhileRunning)
                m_fnWhileRunning(*batch);
            return;
        }
        if (modal == m_pLast)
            return;
        m_pLast = modal;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            m_listSeen << QStringLiteral("folder %1").arg(dialog->windowTitle());
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(m_strFolder);
            static_cast<QDialog*>(dialog)->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (box->objectName() == QLatin1String("batchReplaceQuestionBox")) {
                ++m_nAsked;
                m_listSeen << QStringLiteral("replace");
                for (QAbstractButton* button : box->buttons()) {
                    if (button->text() == m_strReplace) {
                        button->click();
                        return;
                    }
                }
                m_listSeen << QStringLiteral("no button %1").arg(m_strReplace);
                box->button(QMessageBox::No)->click();
                return;
            }
            m_listSeen << QStringLiteral("box %1").arg(box->text());
            m_bEnded = true;
            box->buttons().value(0)->click();
        } else if (auto* summary = qobject_cast<CBatchSummaryDlg*>(modal)) {
            m_listSeen << QStringLiteral("summary %1").arg(summary->Heading());
            m_strSummary = summary->PlainText();
            m_bEnded = true;
            summary->accept();
        }
    }

    QTimer m_timer;
    QString m_strFolder;
    QString m_strReplace;
    std::function<void(CBatchTransferDlg&)> m_fnWhileRunning;
    QPointer<QWidget> m_pLast;
    QStringList m_listSeen;
    QString m_strSummary;
    int m_nAsked = 0;
    bool m_bEnded = false;
    bool m_bBatchShown = false;
};

// Presses the batch dialog's cancel button once the file named `name` is moving: it is the
// current file and a mebibyte or more of the batch has gone (the small files hold less).
std::function<void(CBatchTransferDlg&)> CancelWhileMoving(const QString& name)
{
    auto pressed = std::make_shared<bool>(false);
    return [name, pressed](CBatchTransferDlg& dlg) {
        const QString bytes = dlg.Control<QLabel>(IDC_BATCH_BYTES)->text();
        if (*pressed || !dlg.CurrentText().endsWith(name) || !bytes.endsWith(QLatin1String("MB")))
            return;
        *pressed = true;
        QTest::mouseClick(dlg.Control<QPushButton>(IDCANCEL), Qt::LeftButton);
    };
}

// Rows picked as a user does: a click on the first, Ctrl-clicks on the others.
void SelectRows(CConsoleDlg& dlg, const QStringList& rows)
{
    select(dlg, rows.first());
    CSkinListCtrl* list = dlg.FolderList();
    for (const QString& name : rows.mid(1)) {
        const QModelIndex index = list->model()->index(int(names(dlg).indexOf(name)), 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualRect(index).center());
    }
}

// The context menu's download, for the selection as it is.
void MenuDownload(CConsoleDlg& dlg)
{
    const std::unique_ptr<QMenu> menu(dlg.Browser()->MakeContextMenu(dlg.FolderList()));
    QAction* download = menu->findChild<QAction*>(QStringLiteral("downloadAction"));
    QVERIFY(download && download->isEnabled());
    download->trigger();
}

// Drags local paths from the desktop and drops them on the row named `onto` (below the rows
// when empty). False when the list refused them.
bool DropPaths(CConsoleDlg& dlg, const QStringList& paths, const QString& onto)
{
    CSkinListCtrl* list = dlg.FolderList();
    QWidget* viewport = list->viewport();
    QPoint at(20, viewport->height() - 5);
    if (!onto.isEmpty()) {
        const QModelIndex index = list->model()->index(int(names(dlg).indexOf(onto)), 0);
        list->scrollTo(index);
        at = list->visualRect(index).center();
    } else if (list->indexAt(at).isValid()) {
        return false; // no room below the rows
    }
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    QMimeData mime;
    mime.setUrls(urls);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, actions, &mime, Qt::LeftButton, Qt::NoModifier);
    drop.setAccepted(false);
    QCoreApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
}

// Logs a window in to a server on loopback.
bool LogIn(CConsoleDlg& dlg, const QString& host, quint16 port, const QString& user,
           const QString& password)
{
    dlg.Ftp().SetTimeout(5000);
    dlg.show();
    dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("%1:%2").arg(host).arg(port));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(user);
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(password);
    dlg.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    return dlg.Ftp().IsLoggedIn();
}

// A demo server, a folder of the local disk, and a window logged in to the server as its
// administrator. Declared in this order, the window goes first.
struct DemoWindow
{
    CDemoServer server;
    QDir root{server.RootDir()};
    QTemporaryDir local;
    std::unique_ptr<CConsoleDlg> dlg;

    bool Connect(const QString& encoding = QStringLiteral("utf-8"))
    {
        server.SetEncoding(encoding);
        QString error;
        if (!server.Start(kPassword, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
        dlg = std::make_unique<CConsoleDlg>();
        if (LogIn(*dlg, server.Host(), server.Port(), QStringLiteral("admin"), kPassword))
            return true;
        qWarning("%s", qPrintable(server.StandardError()));
        return false;
    }

    QString Remote(const QString& path) const { return root.filePath(path); }
    QString Local(const QString& path) const { return local.filePath(path); }
};

} // namespace

class TestConsoleBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void folderDownload_data();
    void folderDownload();
    void dropUpload_data();
    void dropUpload();
    void replaceToAll_data();
    void replaceToAll();
    void cancelHalfWay_data();
    void cancelHalfWay();
    void hostileNames_data();
    void hostileNames();
};

void TestConsoleBatch::initTestCase()
{
    CConsoleApp::Configure();
    QSettings().clear();
}

// Files and a folder tree picked together come across byte for byte, the tree kept, names
// decoded from the server's encoding; what was not picked stays behind.
void TestConsoleBatch::folderDownload_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("inner");
    QTest::addColumn<QString>("top");
    QTest::newRow("utf-8") << "utf-8" << QStringLiteral("資料 夾")
                           << QStringLiteral("說明 文件.txt") << QStringLiteral("頂層 檔.txt");
    QTest::newRow("cp950") << "cp950" << QStringLiteral("資料 夾")
                           << QStringLiteral("說明 文件.txt") << QStringLiteral("頂層 檔.txt");
    // 功 and 許 end in the byte of "\": a name, not a path, in Big5.
    QTest::newRow("cp950 trail byte 0x5c")
        << "cp950" << QStringLiteral("功能 夾") << QStringLiteral("許可.txt")
        << QStringLiteral("頂層 檔.txt");
}

void TestConsoleBatch::folderDownload()
{
    QFETCH(QString, encoding);
    QFETCH(QString, folder);
    QFETCH(QString, inner);
    QFETCH(QString, top);
    DemoWindow w;
    const QByteArray deep = Binary(300001);
    QVERIFY(writeFile(w.Remote(folder + u'/' + inner), "inside\n"));
    QVERIFY(writeFile(w.Remote(folder + QStringLiteral("/子目錄/深 層.bin")), deep));
    QVERIFY(w.root.mkpath(folder + QStringLiteral("/空的")));
    QVERIFY(writeFile(w.Remote(top), "top\n"));
    QVERIFY(writeFile(w.Remote(QStringLiteral("other.txt")), "not picked\n"));
    QVERIFY(w.Connect(encoding));
    QCOMPARE(names(*w.dlg), (QStringList{folder, QStringLiteral("other.txt"), top}));

    SelectRows(*w.dlg, {folder, top});
    BatchAnswers answers(w.local.path());
    w.dlg->Control<QPushButton>(IDC_DOWNLOAD)->click();

    QVERIFY(answers.BatchShown());
    // The batch judges a name's bytes before decoding them: a Big5 trail byte 0x5c reads as a
    // separator, and the folder is passed over as unsafe.
    QCOMPARE(answers.Seen(), (QStringList{QStringLiteral("folder 選擇下載資料夾"),
                                          QStringLiteral("box 3 個檔案下載完成")}));
    QCOMPARE(Tree(w.local.path()),
             Sorted({folder, folder + u'/' + inner, folder + QStringLiteral("/子目錄"),
                     folder + QStringLiteral("/子目錄/深 層.bin"), folder + QStringLiteral("/空的"),
                     top}));
    QCOMPARE(readFile(w.Local(folder + u'/' + inner)), QByteArray("inside\n"));
    QCOMPARE(readFile(w.Local(folder + QStringLiteral("/子目錄/深 層.bin"))), deep);
    QCOMPARE(readFile(w.Local(top)), QByteArray("top\n"));
}

// A tree dragged from the desktop lands on the server's disk under the folder it was dropped
// on (or the folder shown), and the view is listed again: a file put there meanwhile shows.
void TestConsoleBatch::dropUpload_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("onto");
    QTest::addColumn<QString>("into");
    QTest::addColumn<QString>("loose"); // the file dropped beside the folder
    const QString loose = QStringLiteral("單獨 檔.txt");
    QTest::newRow("onto a folder row") << "utf-8"
                                       << "pub"
                                       << "pub/" << loose;
    QTest::newRow("below the rows") << "utf-8"
                                    << ""
                                    << "" << loose;
    QTest::newRow("cp950 onto a folder row") << "cp950"
                                             << "pub"
                                             << "pub/" << loose;
    // 功 and 許 end in the byte of "\": a name, not a path, in Big5.
    QTest::newRow("cp950 trail byte 0x5c") << "cp950"
                                           << "pub"
                                           << "pub/" << QStringLiteral("成功 許可.txt");
}

void TestConsoleBatch::dropUpload()
{
    QFETCH(QString, encoding);
    QFETCH(QString, onto);
    QFETCH(QString, into);
    QFETCH(QString, loose);
    DemoWindow w;
    QVERIFY(w.root.mkpath(QStringLiteral("pub")));
    QVERIFY(w.Connect(encoding));
    const QString tree = QStringLiteral("上傳 資料夾");
    const QByteArray deep = Binary(123457);
    QVERIFY(writeFile(w.Local(tree + QStringLiteral("/說明 文件.txt")), "readme\n"));
    QVERIFY(writeFile(w.Local(tree + QStringLiteral("/子 資料夾/深層 檔.bin")), deep));
    QVERIFY(QDir(w.local.path()).mkpath(tree + QStringLiteral("/空 資料夾")));
    QVERIFY(writeFile(w.Local(loose), "alone\n"));
    QVERIFY(writeFile(w.Remote(QStringLiteral("meanwhile.txt")), "put there by someone\n"));
    QVERIFY(!names(*w.dlg).contains(QStringLiteral("meanwhile.txt")));

    BatchAnswers answers({});
    QVERIFY(DropPaths(*w.dlg, {w.Local(tree), w.Local(loose)}, onto));
    QVERIFY(!answers.BatchShown()); // the drop's handling is over before any dialog opens
    QTRY_VERIFY_WITH_TIMEOUT(answers.Ended(), 30000);

    QCOMPARE(answers.Seen(), QStringList{QStringLiteral("box 3 個檔案上傳完成")});
    QCOMPARE(readFile(w.Remote(into + tree + QStringLiteral("/說明 文件.txt"))),
             QByteArray("readme\n"));
    QCOMPARE(readFile(w.Remote(into + tree + QStringLiteral("/子 資料夾/深層 檔.bin"))), deep);
    QVERIFY(QFileInfo(w.Remote(into + tree + QStringLiteral("/空 資料夾"))).isDir());
    QCOMPARE(readFile(w.Remote(into + loose)), QByteArray("alone\n"));
    QCOMPARE(Tree(w.Remote(into + tree)),
             Sorted({QStringLiteral("說明 文件.txt"), QStringLiteral("子 資料夾"),
                     QStringLiteral("子 資料夾/深層 檔.bin"), QStringLiteral("空 資料夾")}));
    QCOMPARE(w.dlg->Browser()->RemoteDir(), QByteArray("/"));
    QVERIFY(names(*w.dlg).contains(QStringLiteral("meanwhile.txt")));
    QCOMPARE(names(*w.dlg).contains(tree), into.isEmpty());
}

// A folder fetched again over changed local copies: one question for all of them; yes to all
// replaces every one, no to all keeps every one and the summary says they were skipped. A
// file that is new either way comes.
void TestConsoleBatch::replaceToAll_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QString>("end");
    QTest::newRow("yes to all") << QStringLiteral("全部皆是(&A)") << true
                                << QStringLiteral("box 4 個檔案下載完成");
    QTest::newRow("no to all") << QStringLiteral("全部皆否(&L)") << false
                               << QStringLiteral(
                                      "summary 下載結束：1 個檔案完成，3 個略過，0 個失敗。");
}

void TestConsoleBatch::replaceToAll()
{
    QFETCH(QString, button);
    QFETCH(bool, replaced);
    QFETCH(QString, end);
    DemoWindow w;
    const QStringList files{QStringLiteral("box/a.txt"), QStringLiteral("box/b 檔.txt"),
                            QStringLiteral("box/子/c.txt")};
    for (const QString& file : files)
        QVERIFY(writeFile(w.Remote(file), "server " + file.toUtf8()));
    QVERIFY(w.Connect());

    // The first time nothing is there to ask about.
    select(*w.dlg, QStringLiteral("box"));
    {
        BatchAnswers first(w.local.path(), button);
        MenuDownload(*w.dlg);
        QCOMPARE(first.Seen(), (QStringList{QStringLiteral("folder 選擇下載資料夾"),
                                            QStringLiteral("box 3 個檔案下載完成")}));
    }
    for (const QString& file : files) {
        QCOMPARE(readFile(w.Local(file)), "server " + file.toUtf8());
        QVERIFY(writeFile(w.Local(file), "changed here"));
    }
    QVERIFY(writeFile(w.Remote(QStringLiteral("box/new.txt")), "new"));

    BatchAnswers again(w.local.path(), button);
    MenuDownload(*w.dlg);
    QCOMPARE(again.Asked(), 1);
    QCOMPARE(again.Seen(), (QStringList{QStringLiteral("folder 選擇下載資料夾"),
                                        QStringLiteral("replace"), end}));
    for (const QString& file : files)
        QCOMPARE(readFile(w.Local(file)),
                 replaced ? "server " + file.toUtf8() : QByteArray("changed here"));
    QCOMPARE(readFile(w.Local(QStringLiteral("box/new.txt"))), QByteArray("new"));
    QCOMPARE(Tree(w.local.path()),
             Sorted({QStringLiteral("box"), QStringLiteral("box/a.txt"),
                     QStringLiteral("box/b 檔.txt"), QStringLiteral("box/new.txt"),
                     QStringLiteral("box/子"), QStringLiteral("box/子/c.txt")}));
    if (!replaced) {
        for (const QString& file : files)
            QVERIFY2(
                again.Summary().contains(QStringLiteral("/%1\t略過\t已存在，未取代。").arg(file)),
                qPrintable(again.Summary()));
    }
}

// Cancelled while a big file moves over an existing copy: the copy is as it was, nothing
// partial stays on either side, the summary says it was cancelled.
void TestConsoleBatch::cancelHalfWay_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestConsoleBatch::cancelHalfWay()
{
    QFETCH(bool, download);
    DemoWindow w;
    const QString from =
        download ? w.Remote(QStringLiteral("big")) : w.Local(QStringLiteral("big"));
    const QString to = download ? w.Local(QStringLiteral("big")) : w.Remote(QStringLiteral("big"));
    QVERIFY(writeFile(from + QStringLiteral("/a.txt"), "first"));
    QVERIFY(SparseFile(from + QStringLiteral("/big.bin"), kBigSize));
    QVERIFY(writeFile(from + QStringLiteral("/c.txt"), "last"));
    QVERIFY(writeFile(to + QStringLiteral("/big.bin"), "the copy that must stay"));
    QVERIFY(w.Connect());

    BatchAnswers answers(w.local.path(), QStringLiteral("是(&Y)"),
                         CancelWhileMoving(QStringLiteral("big.bin")));
    if (download) {
        select(*w.dlg, QStringLiteral("big"));
        MenuDownload(*w.dlg);
    } else {
        QVERIFY(DropPaths(*w.dlg, {from}, {}));
        QTRY_VERIFY_WITH_TIMEOUT(answers.Ended(), 60000);
    }

    QCOMPARE(answers.Asked(), 1);
    const QStringList seen = answers.Seen();
    QCOMPARE(seen.size(), download ? 3 : 2);
    const QString summary = seen.last();
    QVERIFY2(summary.startsWith(download ? QStringLiteral("summary 下載已取消。")
                                         : QStringLiteral("summary 上傳已取消。")),
             qPrintable(summary));
    QCOMPARE(readFile(to + QStringLiteral("/big.bin")), QByteArray("the copy that must stay"));
    // Whatever came before the cancel came whole, and the summary counts it; nothing else is
    // there: no temporary or partial file.
    QStringList expected{QStringLiteral("big.bin")};
    int done = 0;
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("c.txt")}) {
        if (QFileInfo::exists(to + u'/' + name)) {
            QCOMPARE(readFile(to + u'/' + name), readFile(from + u'/' + name));
            expected << name;
            ++done;
        }
    }
    if (!download)
        QCOMPARE(done, 1); // an upload goes in name order: a.txt, big.bin, c.txt
    expected.sort();
    QCOMPARE(Tree(to), expected);
    QVERIFY2(summary.contains(QStringLiteral("取消前 %1 個檔案完成").arg(done)),
             qPrintable(summary));
    if (!download)
        QVERIFY(names(*w.dlg).contains(QStringLiteral("big"))); // listed again
}

// The batch's own connection finds, inside the folder the window showed, names that would
// leave the chosen folder: only the plain file is written, nothing lands outside, and the
// summary names each one as skipped. Listed by MLSD, or by LIST from a server without it.
void TestConsoleBatch::hostileNames_data()
{
    QTest::addColumn<bool>("mlsd");
    QTest::newRow("MLSD") << true;
    QTest::newRow("LIST after 500 to MLSD") << false;
}

void TestConsoleBatch::hostileNames()
{
    QFETCH(bool, mlsd);
    QTemporaryDir serverDir;
    CServerProcess server;
    QStringList arguments;
    if (!mlsd)
        arguments << QStringLiteral("--no-mlsd");
    QVERIFY2(server.Start(CServerProcess::SourceDir() +
                              QStringLiteral("/tests/console/hostile_names_ftpd.py"),
                          arguments, {}, serverDir.filePath(QStringLiteral("server.log"))),
             qPrintable(server.Error()));
    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain);
    QTemporaryDir outer;
    const QString chosen = outer.filePath(QStringLiteral("chosen"));
    QVERIFY(QDir().mkpath(chosen));
    {
        CConsoleDlg dlg;
        QVERIFY(LogIn(dlg, server.Host(), server.Port(), QStringLiteral("tester"),
                      QStringLiteral("any-password")));
        QCOMPARE(names(dlg), QStringList{QStringLiteral("box")});
        select(dlg, QStringLiteral("box"));
        BatchAnswers answers(chosen);
        MenuDownload(dlg);

        const QStringList seen = answers.Seen();
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.last(),
                 QStringLiteral("summary 下載結束：1 個檔案完成，5 個略過，0 個失敗。"));
        const QString unsafe = QStringLiteral("\t略過\t名稱會離開所選的資料夾");
        for (const QString& name :
             {QStringLiteral("../x"), QStringLiteral("a/b"), QStringLiteral("bad\x01name"),
              QStringLiteral("C:x"), QStringLiteral("../up")})
            QVERIFY2(answers.Summary().contains(QStringLiteral("/box/") + name + unsafe),
                     qPrintable(answers.Summary()));
    }
    QCOMPARE(Tree(outer.path()),
             (QStringList{QStringLiteral("chosen"), QStringLiteral("chosen/box"),
                          QStringLiteral("chosen/box/ok.txt")}));
    QCOMPARE(readFile(outer.filePath(QStringLiteral("chosen/box/ok.txt"))),
             QByteArray("the only file that may arrive\n"));
    // The server was asked for the plain file alone, and into no hostile folder.
    QStringList asked;
    for (const QString& line : server.Log().split(u'\n')) {
        if (line.startsWith(QLatin1String("CMD b'RETR")) ||
            (line.startsWith(QLatin1String("CMD b'CWD")) && line.contains(QLatin1String("up"))))
            asked << line;
    }
    QCOMPARE(asked, QStringList{QStringLiteral("CMD b'RETR ok.txt'")});
}

QTEST_MAIN(TestConsoleBatch)
#include "tst_console_batch.moc"
