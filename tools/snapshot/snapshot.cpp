// Renders the program's windows to PNG files, for looking at them without a display:
//
//     coppice_snapshot [--out DIR] [--no-demo]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Settings go to a
// private test location, so the user's own stay untouched.
#include "DemoServer.h"
#include "TestCertificate.h"
#include "admin/AdminTablePage.h"
#include "admin/AdminTables.h"
#include "app/ConsoleApp.h"
#include "console/AboutDlg.h"
#include "console/CertificateDlg.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/FolderModel.h"
#include "console/RenameDlg.h"
#include "console/SecurityPrompts.h"
#include "controls/ColorListBox.h"
#include "controls/SkinListCtrl.h"
#include "res/ControlIds.h"
#include "transfer/BatchSummaryDlg.h"
#include "transfer/BatchTransferDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QTreeView>
#include <QUuid>

#include <functional>
#include <memory>

namespace {

// Every progress and error line goes through this one stream on standard output; Qt::endl flushes
// each line.
QTextStream& Out()
{
    static QTextStream stream(stdout);
    return stream;
}

// The widget must already be shown. The image goes to DIR/name.png; for example, "about" writes
// about.png. Wrote or failed is printed with the path, and the result tells whether the PNG was
// saved.
bool Save(QWidget& widget, const QDir& dir, const QString& name)
{
    // Long enough for the log's last batch of lines to reach the screen.
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    // grab() renders the widget and its children into a pixmap, which needs no screen, so it works
    // on the offscreen platform.
    const bool ok = widget.grab().save(path);
    Out() << (ok ? "wrote " : "failed ") << path << Qt::endl;
    return ok;
}

// A certificate file that cannot be opened gives a null QSslCertificate instead of an error.
QSslCertificate LoadCertificate(const CTestCertificate& made)
{
    QFile file(made.CertFile());
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll()) : QSslCertificate();
}

// The trust dialog for a self-signed certificate issued for another host, and the warning for
// a certificate that differs from the one trusted before.
bool CertificateShots(const QDir& out)
{
    // Each certificate needs its own folder because Make and MakeExpired always write cert.pem and
    // key.pem; the folders last until the function returns.
    QTemporaryDir first;
    QTemporaryDir second;
    CTestCertificate old;
    CTestCertificate now;
    // Two runs give two different keys for the same name, so old and now differ, and the
    // changed-certificate shot has a real mismatch.
    if (!old.Make(first.path(), QStringLiteral("ftp.example.com"),
                  {QStringLiteral("DNS:ftp.example.com")}) ||
        !now.Make(second.path(), QStringLiteral("ftp.example.com"),
                  {QStringLiteral("DNS:ftp.example.com")})) {
        Out() << old.Error() << now.Error() << Qt::endl;
        return false;
    }
    bool ok = true;
    {
        const CPeerCertificate peer(QStringLiteral("192.0.2.10"), 21, {LoadCertificate(now)});
        CCertificateDlg dlg(peer, {});
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-new")) && ok;
    }
    QTemporaryDir third;
    CTestCertificate expired;
    // If the expired certificate cannot be made, only that shot is skipped; the function still
    // makes the changed shot and returns false at the end.
    if (expired.MakeExpired(third.path(), QStringLiteral("ftp.example.com"))) {
        const CPeerCertificate peer(QStringLiteral("ftp.example.com"), 990,
                                    {LoadCertificate(expired)});
        CCertificateDlg dlg(peer, {});
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-expired")) && ok;
    } else {
        Out() << expired.Error() << Qt::endl;
        ok = false;
    }
    {
        const CPeerCertificate peer(QStringLiteral("ftp.example.com"), 21, {LoadCertificate(now)});
        // Here the old certificate's DER goes where the earlier shots passed an empty value, which
        // gives the changed-certificate case.
        CCertificateDlg dlg(peer, LoadCertificate(old).toDer());
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-changed")) && ok;
    }
    return ok;
}

// Control<T> must find a widget of that type for this id, since the result is used directly.
void Type(CConsoleDlg& dialog, int id, const QString& text)
{
    dialog.Control<QLineEdit>(id)->setText(text);
}

void Send(CConsoleDlg& dialog, const QString& command)
{
    Type(dialog, IDC_COMMAND, command);
    dialog.Control<QPushButton>(IDC_SEND)->click();
}

// Callers pass the UTF-8 bytes of names that ConnectedShots laid out in the served folder.
int FolderRow(CConsoleDlg& dialog, const QByteArray& name)
{
    return dialog.Browser()->Model()->FindListedName(name);
}

// The folder view's context menu over the window (a file selected), the rename dialog, and a
// folder row marked under files dragged from the desktop.
bool FolderActionShots(CConsoleDlg& dialog, const QDir& out)
{
    CSkinListCtrl* list = dialog.FolderList();
    list->SelectRow(FolderRow(dialog, QStringLiteral("報表.csv").toUtf8()));
    const QRect row = list->visualRect(list->currentIndex());
    // The menu opens left of the row's centre by a quarter of the row's width. A 400-pixel row
    // centred at x 200 gives x 100.
    const QPoint at = row.center() - QPoint(row.width() / 4, 0);
    // The unique_ptr owns the new menu, so it is deleted on return, after both grabs.
    const std::unique_ptr<QMenu> menu(dialog.Browser()->MakeContextMenu(list));
    menu->popup(list->viewport()->mapToGlobal(at));
    // Highlights the fifth action as if hovered; value() yields null rather than reading past the
    // end when the menu has fewer actions.
    menu->setActiveAction(menu->actions().value(4));
    bool ok = Save(*menu, out, QStringLiteral("folder-menu"));
    // A popup menu is its own top-level window, so dialog.grab() lacks it. The menu's image is
    // painted onto the dialog's image at the point where it opened.
    QPixmap shot = dialog.grab();
    {
        QPainter painter(&shot);
        painter.drawPixmap(list->viewport()->mapTo(&dialog, at), menu->grab());
    }
    const QString path = out.filePath(QStringLiteral("console-folder-menu.png"));
    ok = shot.save(path) && ok;
    Out() << "wrote " << path << Qt::endl;
    menu->hide();

    CRenameDlg rename(QStringLiteral("年度預算 2025.xlsx"), false, &dialog);
    rename.show();
    ok = Save(rename, out, QStringLiteral("rename-dialog")) && ok;
    rename.hide();

    list->SetDropRow(FolderRow(dialog, QStringLiteral("上傳區").toUtf8()));
    ok = Save(dialog, out, QStringLiteral("console-folder-drop")) && ok;
    // -1 clears the drop mark, so later shots of the dialog show the list unmarked.
    list->SetDropRow(-1);
    return ok;
}

// Each step builds on the window state left by the one before, so the shots run in this order:
// connected, enlarged, folder, menu, widened, scrolled, dropped.
bool ConnectedShots(const QDir& out)
{
    CDemoServer server;
    QDir root(server.RootDir());
    // mkpath also makes pub for pub/docs, which pub/release-notes.txt below needs.
    root.mkpath(QStringLiteral("pub/docs"));
    root.mkpath(QStringLiteral("empty"));
    root.mkpath(QStringLiteral("上傳區"));
    root.mkpath(QStringLiteral("Backups"));
    const struct
    {
        const char* name;
        int size;
        int daysAgo;
    } files[] = {
        {"readme.txt", 1536, 3},
        {"pub/release-notes.txt", 1536, 12},
        {"報表.csv", 48213, 1},
        {"Setup-4.0.exe", 5242880, 40},
        {"access.log", 913408, 0},
        {"index.html", 7340, 8},
        {"年度預算 2025.xlsx", 20931, 200},
    };
    // A file that cannot be created is skipped; the shots go on without it.
    for (const auto& entry : files) {
        QFile file(root.filePath(QString::fromUtf8(entry.name)));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        // resize gives each file its listed size without writing content. Each time is set back by
        // the given days plus one hour, so daysAgo 0 dates access.log an hour ago, never in the
        // future.
        file.resize(entry.size);
        file.setFileTime(QDateTime::currentDateTime().addDays(-entry.daysAgo).addSecs(-3600),
                         QFileDevice::FileModificationTime);
    }
    // A new 16-character password for each run: the first half of a UUID's 32 hex digits, without
    // braces or dashes.
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString error;
    if (!server.Start(password, &error)) {
        Out() << error << Qt::endl;
        return false;
    }

    CConsoleDlg dialog;
    dialog.show();
    dialog.Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(2); // the demo server is plain
    Type(dialog, IDC_HOST, QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    Type(dialog, IDC_USER_NAME, QStringLiteral("admin"));
    Type(dialog, IDC_PASSWORD, password);
    dialog.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dialog.Control<QPushButton>(IDC_CONNECT)->click();
    // Adding an account and sending SITE commands fills the log for the connected shot.
    Send(dialog, QStringLiteral("SITE ADDUSER guest %1").arg(QStringLiteral("secret1")));
    Send(dialog, QStringLiteral("SITE LISTUSER"));
    Send(dialog, QStringLiteral("SITE WHO"));
    Send(dialog, QStringLiteral("SITE NOSUCH"));
    dialog.Browser()->ShowFolder("/empty");
    Send(dialog, QStringLiteral("STAT"));
    bool ok = Save(dialog, out, QStringLiteral("console-connected"));
    dialog.resize(dialog.size() + QSize(240, 140));
    ok = Save(dialog, out, QStringLiteral("console-enlarged")) && ok;

    // A real folder: the root with folders, files and names in Chinese, a file selected.
    dialog.resize(dialog.minimumSize());
    // Goes back to the root after /empty, whose listing the first two shots showed.
    dialog.Browser()->ShowFolder("/");
    const CFolderModel* model = dialog.Browser()->Model();
    // Every row is scanned, so the selection lands on readme.txt wherever sorting puts it; if it
    // is absent, nothing is selected.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Item(row)->m_baName == "readme.txt")
            dialog.FolderList()->SelectRow(row);
    }
    dialog.FolderList()->setFocus();
    ok = Save(dialog, out, QStringLiteral("console-folder")) && ok;
    ok = FolderActionShots(dialog, out) && ok;

    // The folder list widened against the log by dragging the divider.
    dialog.resize(1000, 640);
    // The divider is pressed 2 pixels from its left and 100 down, moved 160 pixels right, and
    // released there. The events go straight to the widget, so no real mouse is needed, and local
    // and global positions shift by the same offset. Without a divider control, nothing is
    // dragged.
    if (QWidget* divider = dialog.Control(IDC_DIVIDER)) {
        const QPointF at(2, 100);
        const QPointF global = divider->mapToGlobal(at);
        const auto mouse = [&](QEvent::Type type, QPointF offset, Qt::MouseButtons buttons) {
            // The button argument is always LeftButton; buttons is the set still held, which is
            // empty on release.
            QMouseEvent event(type, at + offset, global + offset, Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(divider, &event);
        };
        mouse(QEvent::MouseButtonPress, {}, Qt::LeftButton);
        mouse(QEvent::MouseMove, {160, 0}, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, {160, 0}, Qt::NoButton);
    }
    ok = Save(dialog, out, QStringLiteral("console-folder-widened")) && ok;

    // The log at 800 x 600 after SITE WHO, scrolled to the end of its widest line.
    dialog.resize(800, 600);
    Send(dialog, QStringLiteral("SITE WHO"));
    // The 150 ms wait comes first, so the reply lines are listed and the scroll bar's maximum
    // covers the widest one before it is scrolled to the end.
    if (auto* log = dialog.LogList()) {
        QEventLoop settle;
        QTimer::singleShot(150, &settle, &QEventLoop::quit);
        settle.exec();
        log->horizontalScrollBar()->setValue(log->horizontalScrollBar()->maximum());
    }
    ok = Save(dialog, out, QStringLiteral("console-log-right-800x600")) && ok;

    // The server goes away: the window returns to its disconnected state.
    if (auto* log = dialog.LogList())
        log->horizontalScrollBar()->setValue(0);
    // The log was scrolled back to the left so the dropped shot starts there. The kill gives the
    // server no chance to close its sessions, and the 1 s loop lets the window notice the lost
    // connection before the grab.
    server.Kill();
    QEventLoop drop;
    QTimer::singleShot(1000, &drop, &QEventLoop::quit);
    drop.exec();
    ok = Save(dialog, out, QStringLiteral("console-dropped")) && ok;
    return ok;
}

// A session logged in from one loopback address, as another client would be.
bool LogIn(QTcpSocket& socket, const QString& source, quint16 port, const QByteArray& user,
           const QByteArray& password)
{
    if (!socket.bind(QHostAddress(source)))
        return false;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(3000))
        return false;
    // The empty first entry sends nothing and only reads the greeting; USER and PASS then each get
    // one reply line read. The replies are not checked, so true means connected, not logged in.
    for (const QByteArray& line : {QByteArray(), "USER " + user, "PASS " + password}) {
        if (!line.isEmpty())
            socket.write(line + "\r\n");
        // Waits up to 3 s for each chunk until a full line is buffered; after a timeout, readLine
        // takes whatever is there.
        while (!socket.canReadLine() && socket.waitForReadyRead(3000)) {
        }
        socket.readLine();
    }
    return true;
}

// The window with a table's context menu open over its selected row.
bool SaveWithMenu(CConsoleDlg& dialog, CAdminTablePage* page, const QDir& dir, const QString& name)
{
    QTreeView* view = page->View();
    // 20 pixels right of the selected row's centre, in screen coordinates, because popup() takes a
    // global point.
    const QPoint at = view->viewport()->mapToGlobal(
        view->visualRect(view->currentIndex()).center() + QPoint(20, 0));
    // The page makes a new menu, parented to the dialog, on each call; it is closed and deleted
    // here after its grab.
    QMenu* menu = page->CreateMenu(&dialog);
    menu->popup(at);
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    QPixmap shot = dialog.grab();
    {
        QPainter painter(&shot);
        // The popup's screen position, mapped back into the dialog, places the menu image where it
        // appeared.
        painter.drawPixmap(dialog.mapFromGlobal(menu->pos()), menu->grab());
    }
    menu->close();
    delete menu;
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    const bool ok = shot.save(path);
    Out() << (ok ? "wrote " : "failed ") << path << Qt::endl;
    return ok;
}

// The three administration tables at the window's first size, each with its menu.
bool AdminShots(const QDir& out)
{
    CDemoServer server;
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString error;
    if (!server.Start(password, &error)) {
        Out() << error << Qt::endl;
        return false;
    }
    CConsoleDlg dialog;
    dialog.show();
    Type(dialog, IDC_HOST, QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    Type(dialog, IDC_USER_NAME, QStringLiteral("admin"));
    Type(dialog, IDC_PASSWORD, password);
    dialog.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dialog.Control<QPushButton>(IDC_CONNECT)->click();
    // The added accounts and addresses fill the accounts and blocked-address tables beyond what
    // the server starts with.
    Send(dialog, QStringLiteral("SITE ADDUSER guest secret1"));
    Send(dialog, QStringLiteral("SITE SETATTR guest allow_download true"));
    Send(dialog, QStringLiteral("SITE ADDUSER 陳小明 secret2"));
    Send(dialog, QStringLiteral("SITE SETATTR 陳小明 home /上傳區"));
    Send(dialog, QStringLiteral("SITE ADDIP 10.0.0.7"));
    Send(dialog, QStringLiteral("SITE ADDIP 192.168.1.20"));
    // Both sockets stay open until the function returns, so their sessions exist while the
    // sessions table is saved.
    QTcpSocket first, second;
    LogIn(first, QStringLiteral("127.0.0.2"), server.Port(), "guest", "secret1");
    LogIn(second, QStringLiteral("127.0.0.3"), server.Port(), "陳小明", "secret2");

    CAdminTables* tables = dialog.AdminTables();
    bool ok = true;
    // Each entry gives the button that shows a table, the table, the row to select, and the base
    // file name; the menu shot adds -menu to that name.
    const struct
    {
        int button;
        CAdminTables::Table table;
        int row;
        const char* name;
    } shots[] = {
        {IDC_LIST_ONLINE, CAdminTables::Table::Sessions, 1, "admin-sessions"},
        {IDC_LIST_USERS, CAdminTables::Table::Accounts, 1, "admin-accounts"},
        {IDC_LIST_IPS, CAdminTables::Table::BlockedIps, 0, "admin-blocked"},
    };
    for (const auto& shot : shots) {
        dialog.Control<QPushButton>(shot.button)->click();
        CAdminTablePage* page = tables->Page(shot.table);
        page->SelectRow(shot.row);
        page->View()->setFocus();
        ok = Save(dialog, out, QString::fromLatin1(shot.name)) && ok;
        ok = SaveWithMenu(dialog, page, out, QString::fromLatin1(shot.name) + "-menu") && ok;
    }
    return ok;
}

// A login the server refuses, in the log's colours.
bool FailedLoginShot(const QDir& out)
{
    // The server's password is fixed, and the console sends a different one, so the login is
    // refused; Save's 150 ms wait is the time the refusal has to reach the log.
    CDemoServer server;
    QString error;
    if (!server.Start(QStringLiteral("right-password-1"), &error)) {
        Out() << error << Qt::endl;
        return false;
    }
    CConsoleDlg dialog;
    dialog.show();
    Type(dialog, IDC_HOST, QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    Type(dialog, IDC_USER_NAME, QStringLiteral("admin"));
    Type(dialog, IDC_PASSWORD, QStringLiteral("wrong"));
    dialog.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dialog.Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(2); // the demo server is plain
    dialog.Control<QPushButton>(IDC_CONNECT)->click();
    return Save(dialog, out, QStringLiteral("console-failed-login"));
}

// The batch dialog with no worker behind it: the shots call its display itself, on this
// thread, as the engine would from its own.
class CStillBatchDlg : public CBatchTransferDlg
{
public:
    using CBatchTransferDlg::CBatchTransferDlg;

protected:
    // Starting reports success with no thread behind it, and cancel and skip do nothing, so the
    // dialog only shows what the shots feed it.
    bool StartWorker() override { return true; }
    void CancelWorker() override {}
    void SkipWorker() override {}
};

// The batch dialog listing and mid-way, its replace question, and the summary with notes.
bool BatchShots(const QDir& out)
{
    TransferBatch batch;
    batch.login.strHost = QStringLiteral("ftp.example.com");
    batch.baRemoteDir = "/pub/報表";
    bool ok = true;
    {
        CStillBatchDlg dlg(batch);
        dlg.show();
        dlg.ShowListing(12, 348, QStringLiteral("/pub/報表/2025/第三季"));
        ok = Save(dlg, out, QStringLiteral("batch-listing")) && ok;
        BatchProgress progress;
        progress.nFile = 37;
        progress.nFiles = 348;
        progress.strCurrent = QStringLiteral(
            "/pub/報表/2025/第三季/各分公司營業額明細與年度預算對照表（修訂版）.xlsx");
        // 14 MiB plus 300000 bytes of 96 MiB is 14980064 of 100663296 bytes, about 14.9 %. 2350
        // bytes per ms is about 2.24 MiB/s.
        progress.nBytesDone = 14 * 1048576 + 300000;
        progress.nBytesTotal = 96 * 1048576;
        progress.dBytesPerMs = 2350.0;
        progress.nSecondsLeft = 36;
        dlg.ShowProgress(progress);
        ok = Save(dlg, out, QStringLiteral("batch-download")) && ok;

        bool saved = false;
        // The timer is armed before AskReplace, whose question blocks this thread in its own event
        // loop. After 300 ms the timer saves the active modal widget and closes it, letting
        // AskReplace return; if no modal widget is up by then, saved stays false.
        QTimer::singleShot(300, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                saved = Save(*box, out, QStringLiteral("batch-replace-question"));
                box->close();
            }
        });
        dlg.AskReplace(QStringLiteral("/home/admin/下載/報表/2025/第三季/營業額.xlsx"), true);
        ok = saved && ok;
        dlg.BatchDone(BatchSummary());
    }
    {
        // The same batch as an upload. Unlike the download, the total is -1, and 0.5 bytes per ms
        // is 500 bytes per second.
        batch.bDownload = false;
        CStillBatchDlg dlg(batch);
        dlg.show();
        BatchProgress progress;
        progress.nFile = 3;
        progress.nFiles = 120;
        progress.strCurrent = QStringLiteral("/home/admin/網站/images/logo.png");
        progress.nBytesDone = 1536;
        progress.nBytesTotal = -1;
        progress.dBytesPerMs = 0.5;
        dlg.ShowProgress(progress);
        ok = Save(dlg, out, QStringLiteral("batch-upload")) && ok;
        dlg.BatchDone(BatchSummary());
    }
    {
        BatchSummary summary;
        summary.nDone = 341;
        summary.nSkipped = 4;
        summary.nFailed = 2;
        // Appends one note to summary; the name and detail are UTF-8, and detail may be empty.
        const auto note = [&](bool bSkipped, const char* name, TransferError eError,
                              const char* detail) {
            BatchNote entry;
            entry.bSkipped = bSkipped;
            entry.strName = QString::fromUtf8(name);
            entry.failure.eError = eError;
            entry.failure.strDetail = QString::fromUtf8(detail);
            summary.notes.push_back(entry);
        };
        // Six notes, four skipped and two failed, each with a different TransferError, matching
        // nSkipped 4 and nFailed 2 above.
        note(true, "/pub/報表/../../etc/passwd", TransferError::UnsafeName, "");
        note(true, "/pub/報表/2025/第一季/營業額.xlsx", TransferError::Declined, "");
        note(true, "/pub/報表/2025/第二季/大檔案.iso", TransferError::Skipped, "");
        note(true, "/pub/報表/舊資料", TransferError::TooDeep, "");
        note(false, "/pub/報表/2025/私人.docx", TransferError::OpenRemote,
             "Server denied you to change to the given directory (9)\n550 Permission denied.");
        note(false, "/pub/報表/封存", TransferError::ListFolder, "550 Can't open directory.");
        CBatchSummaryDlg dlg(summary, true);
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("batch-summary")) && ok;

        BatchSummary cancelled;
        cancelled.nDone = 12;
        cancelled.nSkipped = 1;
        cancelled.bCancelled = true;
        // The cancelled summary reuses the second note, the declined one.
        cancelled.notes.push_back(summary.notes[1]);
        CBatchSummaryDlg cut(cancelled, false);
        cut.show();
        ok = Save(cut, out, QStringLiteral("batch-summary-cancelled")) && ok;

        BatchSummary none;
        none.nDone = 5;
        none.bCancelled = true;
        CBatchSummaryDlg plain(none, true);
        plain.show();
        ok = Save(plain, out, QStringLiteral("batch-summary-no-notes")) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    // This must come before QApplication, which chooses its platform plugin when it is
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CConsoleApp::Configure();
    QCoreApplication::setApplicationName(QStringLiteral("coppice-snapshot"));
    // Test mode is switched on before any dialog is built, and the first dialog is made right
    // after the options are parsed.
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.addHelpOption();
    // Without --out, the PNGs go to snapshots, relative to the current directory.
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder for the PNGs."),
                                       QStringLiteral("dir"), QStringLiteral("snapshots"));
    const QCommandLineOption noDemo(QStringLiteral("no-demo"),
                                    QStringLiteral("Skip the shots that need the demo server."));
    parser.addOptions({outOption, noDemo});
    parser.process(app);
    QDir out(parser.value(outOption));
    // mkpath(".") creates the whole output path, nested parts included, and also succeeds when it
    // already exists.
    if (!out.mkpath(QStringLiteral("."))) {
        Out() << "cannot create " << out.path() << Qt::endl;
        return 1;
    }

    // Each step is written as ok = X && ok, so X runs first and a false ok never skips a later
    // shot. The exit code is 1 if any shot failed.
    bool ok = true;
    {
        CConsoleDlg dialog;
        dialog.show();
        ok = Save(dialog, out, QStringLiteral("console-disconnected")) && ok;
    }
    {
        CAboutDlg about;
        about.show();
        ok = Save(about, out, QStringLiteral("about")) && ok;
    }
    {
        QMessageBox box(QMessageBox::Question, QString(),
                        QStringLiteral("仍與伺服器連線中。要離線並關閉視窗嗎？"),
                        QMessageBox::Yes | QMessageBox::No);
        box.show();
        ok = Save(box, out, QStringLiteral("message-box")) && ok;
    }
    ok = CertificateShots(out) && ok;
    ok = BatchShots(out) && ok;
    {
        // The question before a password goes in clear: grabbed while it waits for an answer.
        bool saved = false;
        // AllowPlainLogin blocks in a modal question; the timer saves and closes it after 300 ms,
        // so the call returns.
        QTimer::singleShot(300, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                saved = Save(*box, out, QStringLiteral("plain-login-question"));
                box->close();
            }
        });
        CSecurityPrompts::AllowPlainLogin(nullptr, QStringLiteral("ftp.example.com"), 21);
        ok = saved && ok;
    }
    if (!parser.isSet(noDemo)) {
        // Here && short-circuits: FailedLoginShot runs only when ConnectedShots succeeded, unlike
        // AdminShots on the next line.
        ok = ConnectedShots(out) && FailedLoginShot(out) && ok;
        ok = AdminShots(out) && ok;
    }
    return ok ? 0 : 1;
}
