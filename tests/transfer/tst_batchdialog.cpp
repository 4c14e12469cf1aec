// The batch dialog, its replace question and its summary with real widgets. The dialog is
// driven from a worker thread the way the batch engine drives it (its display calls, each
// waited for, BatchDone last), so that what it shows, asks and answers is checked apart from
// the network; the commands run their real file dialogs.
#include "BoxWatcher.h"
#include "PyFtpServer.h"
#include "TransferFixture.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "transfer/BatchSummaryDlg.h"
#include "transfer/BatchTransferDlg.h"
#include "transfer/TransferAnimation.h"
#include "transfer/TransferCommands.h"
#include "transfer/TransferText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace TransferFixture;
using Answer = CBatchDisplay::Answer;
using Result = CTransferCommands::Result;

// Registering both structs lets them serve as QTest data columns and be read back with QFETCH in
// progress, outcome and summary.
Q_DECLARE_METATYPE(BatchProgress)
Q_DECLARE_METATYPE(BatchSummary)

namespace {

// A count the worker waits on and the test (or the dialog) raises.
class Gate
{
public:
    // Waits until the count has reached n; false after ten seconds.
    bool Pass(int n)
    {
        // Pass(n) compares n with the running total of opens rather than with new ones. An Open
        // that comes before its Pass is not lost, and the second step of a script waits with
        // Pass(2).
        std::unique_lock lock(m_mutex);
        // The predicate form re-checks the count after any wakeup. At the timeout it returns the
        // predicate's value, so a test whose step never comes resumes after ten seconds instead of
        // hanging.
        return m_cv.wait_for(lock, std::chrono::seconds(10), [&] { return m_nCount >= n; });
    }
    void Open()
    {
        {
            // The increment happens under the mutex so a waiter between checking the count and
            // sleeping cannot miss it; the notify follows once the lock is released.
            std::lock_guard lock(m_mutex);
            ++m_nCount;
        }
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Only ever grows; nothing resets it, so each Gate serves one dialog for its whole life.
    int m_nCount = 0;
};

// The dialog with a worker thread in the engine's place, running a script against the
// dialog's display; it counts the dialog's cancel and skip requests.
class DrivenBatchDlg : public CBatchTransferDlg
{
public:
    using Script = std::function<void(DrivenBatchDlg&)>;

    // The script runs on the worker thread once the base dialog calls StartWorker; layout passes
    // an empty script and never opens its dialog.
    DrivenBatchDlg(const TransferBatch& batch, Script script)
        : CBatchTransferDlg(batch), m_script(std::move(script))
    {
    }
    // EndWorker belongs to the base dialog; the join that follows keeps the script, which holds a
    // reference to this object, from outliving it. The joinable check covers a dialog whose worker
    // was never started, and destroying a still-joinable std::thread would call std::terminate.
    ~DrivenBatchDlg() override
    {
        EndWorker();
        if (m_worker.joinable())
            m_worker.join();
    }

    // The test opens this to release the script past each steps.Pass(k); the k-th Pass needs k
    // opens in total.
    Gate steps;    // opened by the test
    // Scripts wait on this to be sure a press in the dialog has reached CancelWorker or SkipWorker
    // before they make their next display call.
    Gate requests; // opened by each cancel or skip request
    // These atomics are written on the worker thread and read on the test's thread, so plain ints
    // would be a data race.
    std::atomic<bool> bCancelled{false};
    std::atomic<int> nSkips{0};
    // The script stores a value here after its display calls; the test's QTRY on it is how it
    // knows the widgets already show them.
    std::atomic<int> nReached{0}; // the script's own marks
    // Stays -1 until a script stores the result of AskReplace cast to int, so a question that
    // never returned is told apart from every answer.
    std::atomic<int> nAnswer{-1};

protected:
    // The thread is stored in m_worker so the destructor can join it; the script gets the dialog
    // itself to call its display methods.
    bool StartWorker() override
    {
        m_worker = std::thread([this] { m_script(*this); });
        return true;
    }
    // A second cancel sets the same flag again but still opens requests once more.
    void CancelWorker() override
    {
        bCancelled = true;
        requests.Open();
    }
    // Counted per call, so skip can check that a press on a disabled button reached no worker.
    void SkipWorker() override
    {
        ++nSkips;
        requests.Open();
    }

private:
    Script m_script;
    std::thread m_worker;
};

// A minimal batch with no port, account or local folder, which is enough because the driven dialog
// only runs the script and never connects.
TransferBatch Batch(bool download)
{
    TransferBatch batch;
    batch.bDownload = download;
    batch.login.strHost = QStringLiteral("127.0.0.1");
    batch.baRemoteDir = "/pub";
    return batch;
}

// The default total of -1 is the unknown size the "sizes not listed" row uses, and 0 done is a
// file not yet started.
BatchProgress Progress(int nFile, int nFiles, const QString& current, qint64 done = 0,
                       qint64 total = -1)
{
    BatchProgress progress;
    progress.nFile = nFile;
    progress.nFiles = nFiles;
    progress.strCurrent = current;
    progress.nBytesDone = done;
    progress.nBytesTotal = total;
    return progress;
}

// Fills only the counts and the cancel flag; failure and notes stay empty unless a test adds them.
BatchSummary Done(int nDone, int nSkipped = 0, int nFailed = 0, bool bCancelled = false)
{
    BatchSummary summary;
    summary.nDone = nDone;
    summary.nSkipped = nSkipped;
    summary.nFailed = nFailed;
    summary.bCancelled = bCancelled;
    return summary;
}

// Builds one summary row: bSkipped picks between skipped and failed, and the error and detail give
// the reason text.
BatchNote Note(bool skipped, const QString& name, TransferError error, const QString& detail = {})
{
    BatchNote note;
    note.bSkipped = skipped;
    note.strName = name;
    note.failure.eError = error;
    note.failure.strDetail = detail;
    return note;
}

// When the dialog is no CBatchTransferDlg or the control is not a QLabel, the placeholder text
// makes the comparison fail with a readable value instead of a null dereference.
QString Label(const QDialog& dlg, int id)
{
    const auto* template_ = qobject_cast<const CBatchTransferDlg*>(&dlg);
    auto* label = template_ ? qobject_cast<QLabel*>(template_->Control(id)) : nullptr;
    return label ? label->text() : QStringLiteral("<no label>");
}

// Returns whatever Control<QPushButton> returns for the id; the callers use it directly.
QPushButton* Button(const CBatchTransferDlg& dlg, int id)
{
    return dlg.Control<QPushButton>(id);
}

// Shows the dialog modally; the result once it has ended, -1 when it did not end in time.
int WaitEnd(QDialog& dlg, QSignalSpy& finished, int ms = 10000)
{
    // The spy may already have recorded finished before the call, so the wait is skipped then.
    // wait() returning false is followed by one more isEmpty check before giving up with -1.
    if (finished.isEmpty() && !finished.wait(ms) && finished.isEmpty())
        return -1;
    // dlg is not used; the result comes from the spy alone.
    Q_UNUSED(dlg);
    // The first argument of QDialog::finished is the result code, Accepted (1) or Rejected (0),
    // neither of which is the -1 timeout value.
    return finished.first().first().toInt();
}

// The message box that is up now, or null.
QMessageBox* ActiveBox()
{
    // activeModalWidget can be any modal window, including the batch dialog itself, so the cast
    // filters for message boxes and hidden ones are ignored.
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    return box && box->isVisible() ? box : nullptr;
}

// Answers the file dialogs with a path (or cancels them for an empty one), message boxes and
// the summary with their first button, and notes each modal window in order.
class ModalScript
{
public:
    // The 10 ms timer also fires inside the nested event loops of modal dialogs, which is how the
    // script answers windows that block the code under test.
    explicit ModalScript(const QString& path) : m_strPath(path)
    {
        // The lambda captures this, so the script must outlive its timer; both are members, and
        // the timer is declared first, so it is destroyed last.
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start(10);
    }

    QStringList Seen() const { return m_listSeen; }
    QString SummaryText() const { return m_strSummary; }

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // m_pLast keeps a window that is still up after being answered from being handled again on
        // the next tick. Being a QPointer, it clears when that window is deleted, so a new window
        // at the same address is still handled.
        if (!modal || !modal->isVisible() || modal == m_pLast)
            return;
        // The window is recorded in Seen by its title before it is answered, so a test can check
        // which dialogs came and in what order.
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            m_pLast = modal;
            m_listSeen << QStringLiteral("file %1").arg(dialog->windowTitle());
            // An empty path means reject, which is how commandsWithoutTransfer cancels each
            // dialog; endToEnd relies on uploads showing no file dialog at all.
            if (m_strPath.isEmpty()) {
                dialog->reject();
            } else {
                // fileNameEdit is the object name of the line edit in Qt's own file dialog. When
                // that edit is absent, selectFile is used instead.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(m_strPath);
                else
                    dialog->selectFile(m_strPath);
                static_cast<QDialog*>(dialog)->accept();
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_pLast = modal;
            // Boxes are recorded by their text, which is what downloadBatchUnreachable and
            // endToEnd compare against.
            m_listSeen << QStringLiteral("box %1").arg(box->text());
            // The first button in the box's own list is clicked, whatever its role.
            box->buttons().first()->click();
        } else if (auto* summary = qobject_cast<CBatchSummaryDlg*>(modal)) {
            m_pLast = modal;
            // Heading and PlainText are read before accept so they are still available after the
            // summary closes.
            m_listSeen << QStringLiteral("summary %1").arg(summary->Heading());
            m_strSummary = summary->PlainText();
            summary->accept();
        }
    }

    QTimer m_timer;
    QString m_strPath;
    QPointer<QWidget> m_pLast;
    QStringList m_listSeen;
    QString m_strSummary;
};

} // namespace

class TestBatchDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layout();
    void progress_data();
    void progress();
    void listing();
    void longCurrentName();
    void replaceQuestion_data();
    void replaceQuestion();
    void noQuestionOnceCancelled();
    void skip();
    void cancel_data();
    void cancel();
    void destroyedWhileRunning();
    void outcome_data();
    void outcome();
    void summary_data();
    void summary();
    void summaryCopies();
    void commandsWithoutTransfer_data();
    void commandsWithoutTransfer();
    void downloadBatchUnreachable();
    void endToEnd_data();
    void endToEnd();
    void replaceToAll_data();
    void replaceToAll();
    void skipOneFile();
    void cancelHalfWay();

private:
    // Each call makes fresh temporary folders and a new server. Assigning the pointers destroys
    // the previous test's server and folders first.
    bool StartServer();
    // The batch points at the running server's port with the fixture account, passive mode and a
    // ten-second connect limit. Its remote folder "/" is the served root and its local folder is
    // m_pLocal.
    TransferBatch ServerBatch(bool download) const;
    // Remote and Local only make sense after StartServer, since both folders are created there.
    QString Remote(const QString& name) const { return m_pRoot->filePath(name); }
    QString Local(const QString& name) const { return m_pLocal->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_pRoot;
    std::unique_ptr<QTemporaryDir> m_pLocal;
    std::unique_ptr<CPyFtpServer> m_pServer;
};

bool TestBatchDialog::StartServer()
{
    m_pRoot = std::make_unique<QTemporaryDir>();
    m_pLocal = std::make_unique<QTemporaryDir>();
    m_pServer = std::make_unique<CPyFtpServer>();
    // On failure the server's error text is printed with qWarning so a test that fails
    // QVERIFY(StartServer()) shows why.
    if (m_pServer->Start(m_pRoot->path(), kUser, kPassword))
        return true;
    qWarning("%s", qPrintable(m_pServer->Error()));
    return false;
}

TransferBatch TestBatchDialog::ServerBatch(bool download) const
{
    TransferBatch batch;
    batch.bDownload = download;
    batch.login.strHost = QStringLiteral("127.0.0.1");
    batch.login.nPort = m_pServer->Port();
    batch.login.strUserName = kUser;
    batch.login.strPassword = kPassword;
    batch.login.bPassive = true;
    batch.nConnectTimeoutMs = 10000;
    batch.baRemoteDir = "/";
    batch.strLocalDir = m_pLocal->path();
    return batch;
}

namespace {

// The files below a folder, as relative path and content, sorted.
QStringList Tree(const QString& root)
{
    QStringList files;
    // Hidden files are included, and folders appear only through the files in them, which is why
    // endToEnd checks the empty folder separately.
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Each entry is "relative path=first 32 hex digits", that is the first 16 bytes of the
        // content. Two files differing only after that would compare equal.
        files << QDir(root).relativeFilePath(path) + u'=' +
                     QString::fromLatin1(readFile(path).toHex().left(32));
    }
    // QDirIterator gives no set order, so sorting lets two trees be compared as lists.
    files.sort();
    return files;
}

// Answers each replace question with the button of that text, and counts them.
class ReplaceAnswerer
{
public:
    explicit ReplaceAnswerer(const QString& button) : m_strButton(button)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QMessageBox* box = ActiveBox();
            // Any message box counts, not only replace questions. A box is counted once because
            // m_pLast holds it until it is gone.
            if (!box || box == m_pLast)
                return;
            m_pLast = box;
            ++m_nAsked;
            // A box with no button of that text is counted but left up, so a test with a wrong
            // label would wait until its own timeout.
            for (QAbstractButton* candidate : box->buttons()) {
                if (candidate->text() == m_strButton)
                    candidate->click();
            }
        });
        // Polling at 10 ms also reaches boxes opened inside the dialog's nested event loop.
        m_timer.start(10);
    }
    int Asked() const { return m_nAsked; }

private:
    QTimer m_timer;
    QString m_strButton;
    QPointer<QMessageBox> m_pLast;
    int m_nAsked = 0;
};

// A file of nSize bytes that takes no room: zeros the server reads at its own pace, long
// enough to press a button while it moves.
bool SparseFile(const QString& path, qint64 nSize)
{
    QFile file(path);
    // resize on a newly created file extends it with zero bytes; both the open and the resize have
    // to succeed. Callers pass 4 << 30, which is 4 GiB.
    return file.open(QIODevice::WriteOnly) && file.resize(nSize);
}

} // namespace

void TestBatchDialog::initTestCase()
{
    // Test mode points QStandardPaths at test locations. The organization and application names
    // set right after it choose which settings clear() empties, so each run starts without a
    // remembered folder.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("coppice-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_batchdialog"));
    QSettings().clear();
}

void TestBatchDialog::layout()
{
    // The empty script is never run, since the dialog is not opened and the worker never starts.
    DrivenBatchDlg dlg(Batch(true), {});
    QCOMPARE(dlg.windowTitle(), QStringLiteral("檔案下載"));
    QVERIFY(qobject_cast<CTransferAnimation*>(dlg.Control(IDC_TRANSFER_ANIMATION)));
    QCOMPARE(dlg.Control<QProgressBar>(IDC_TRANSFER_PROGRESS)->maximum(), 100);
    QPushButton* cancel = Button(dlg, IDCANCEL);
    QPushButton* skip = Button(dlg, IDC_BATCH_SKIP);
    QVERIFY(cancel->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    QCOMPARE(skip->text(), QStringLiteral("略過"));
    QVERIFY(!skip->isEnabled()); // nothing to skip before the first file
    // Each control in the list must start lower than the one before and lie inside the dialog; on
    // failure the message gives the offending id.
    int lastTop = -1;
    for (int id : {IDC_TRANSFER_ANIMATION, IDC_TRANSFER_STATUS, IDC_BATCH_CURRENT, IDC_BATCH_FILES,
                   IDC_TRANSFER_PROGRESS, IDC_BATCH_BYTES, IDC_TRANSFER_TIME_LEFT,
                   IDC_TRANSFER_SPEED, IDCANCEL}) {
        const QRect geometry = dlg.Control(id)->geometry();
        QVERIFY2(geometry.top() > lastTop, qPrintable(QString::number(id)));
        QVERIFY(dlg.rect().contains(geometry));
        lastTop = geometry.top();
    }
    // Skip sits on the Cancel row and to its left.
    QCOMPARE(skip->geometry().top(), cancel->geometry().top());
    QVERIFY(skip->geometry().right() < cancel->geometry().left());
}

void TestBatchDialog::progress_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<BatchProgress>("shown");
    QTest::addColumn<QString>("files");
    QTest::addColumn<QString>("bytes");
    QTest::addColumn<QString>("timeLeft");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("title");

    // 1572864 of 3145728 bytes is 1.5 MB of 3 MB, hence 50% and the total shown before the part
    // done. 90 seconds left reads as "1 分 30 秒", and the title gains the percent and the remote
    // folder.
    BatchProgress half = Progress(3, 120, QStringLiteral("/pub/a.txt"), 1572864, 3145728);
    half.dBytesPerMs = 1.5;
    half.nSecondsLeft = 90;
    QTest::newRow("half way down")
        << true << half << QStringLiteral("檔案 3 / 120") << QStringLiteral("3.00 MB 之 1.50 MB")
        << QStringLiteral("1 分 30 秒") << QStringLiteral("1.50 KB/秒") << 50
        << QStringLiteral("已完成  50%  -  /pub/");
    // With the total at -1 only the bytes done show (2048 as "2.0 KB"); percent stays 0, time and
    // speed stay empty, and the title keeps its plain form.
    BatchProgress unknown = Progress(1, 2, QStringLiteral("/pub/b.txt"), 2048, -1);
    QTest::newRow("sizes not listed")
        << true << unknown << QStringLiteral("檔案 1 / 2") << QStringLiteral("2.0 KB") << QString()
        << QString() << 0 << QStringLiteral("檔案下載");
    // With a zero-byte total the percent comes from whole files. Before file 3 of 4 two are
    // finished, 2 / 4 = 50%.
    BatchProgress empty = Progress(3, 4, QStringLiteral("/pub/c"), 0, 0);
    QTest::newRow("empty files count by files")
        << true << empty << QStringLiteral("檔案 3 / 4") << QStringLiteral("0 位元組 之 0 位元組")
        << QString() << QString() << 50 << QStringLiteral("已完成  50%  -  /pub/");
    // 5000 bytes shows as "4.9 KB" (5000 / 1024 is about 4.88), and with 5000 of 5000 the bar
    // reaches 100.
    BatchProgress up = Progress(7, 7, QStringLiteral("/home/u/報表.csv"), 5000, 5000);
    up.dBytesPerMs = 20000.0;
    up.nSecondsLeft = 0;
    QTest::newRow("upload at its end")
        << false << up << QStringLiteral("檔案 7 / 7") << QStringLiteral("4.9 KB 之 4.9 KB")
        << QStringLiteral("0 秒") << QStringLiteral("19.5 MB/秒") << 100
        << QStringLiteral("已完成  100%  -  /pub/");
}

void TestBatchDialog::progress()
{
    QFETCH(bool, download);
    QFETCH(BatchProgress, shown);
    QFETCH(QString, files);
    QFETCH(QString, bytes);
    QFETCH(QString, timeLeft);
    QFETCH(QString, speed);
    QFETCH(int, percent);
    QFETCH(QString, title);

    DrivenBatchDlg dlg(Batch(download), [shown](DrivenBatchDlg& d) {
        // The Connected status comes first to show that a progress report replaces it with the
        // downloading or uploading text checked below.
        d.SetStatus(TransferStatus::Connected, QStringLiteral("127.0.0.1"));
        d.ShowProgress(shown);
        d.nReached = 1;
        d.steps.Pass(1);
        d.BatchDone(Done(1));
    });
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE(dlg.nReached.load(), 1);
    QCOMPARE(Label(dlg, IDC_TRANSFER_STATUS),
             StringTable::Text(download ? IDS_STATUS_DOWNLOADING : IDS_STATUS_UPLOADING));
    QCOMPARE(dlg.CurrentText(), shown.strCurrent);
    QCOMPARE(Label(dlg, IDC_BATCH_CURRENT), shown.strCurrent);
    QCOMPARE(Label(dlg, IDC_BATCH_FILES), files);
    QCOMPARE(Label(dlg, IDC_BATCH_BYTES), bytes);
    QCOMPARE(Label(dlg, IDC_TRANSFER_TIME_LEFT), timeLeft);
    QCOMPARE(Label(dlg, IDC_TRANSFER_SPEED), speed);
    QCOMPARE(dlg.Control<QProgressBar>(IDC_TRANSFER_PROGRESS)->value(), percent);
    // An upload only expects the row's title once a percent is shown; every upload row here
    // reaches 100, so the plain "檔案上傳" branch is not used.
    QCOMPARE(dlg.windowTitle(), download || percent > 0 ? title : QStringLiteral("檔案上傳"));
    QVERIFY(dlg.Control<CTransferAnimation>(IDC_TRANSFER_ANIMATION)->IsPlaying());
    // Skip turns on once a file's progress has been shown, unlike in layout and listing.
    QVERIFY(Button(dlg, IDC_BATCH_SKIP)->isEnabled());

    // Releases the script to call BatchDone with one file done and nothing skipped, which the
    // dialog ends as Accepted without a summary.
    dlg.steps.Open();
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Accepted));
    QVERIFY(!dlg.Control<CTransferAnimation>(IDC_TRANSFER_ANIMATION)->IsPlaying());
    QVERIFY(!dlg.WantsSummary());
}

void TestBatchDialog::listing()
{
    DrivenBatchDlg dlg(Batch(true), [](DrivenBatchDlg& d) {
        // Connecting and listing are both checked with Skip still disabled, since no file has been
        // reported yet.
        d.SetStatus(TransferStatus::Connecting, QStringLiteral("127.0.0.1"));
        d.nReached = 1;
        d.steps.Pass(1);
        // The folder and file counts passed here show in the status line; the folder being listed
        // shows in the current-name label.
        d.ShowListing(3, 42, QStringLiteral("/pub/docs"));
        d.nReached = 2;
        d.steps.Pass(2);
        d.BatchDone(Done(42));
    });
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE(dlg.nReached.load(), 1);
    QCOMPARE(Label(dlg, IDC_TRANSFER_STATUS), QStringLiteral("正在連線到 127.0.0.1"));
    QVERIFY(!Button(dlg, IDC_BATCH_SKIP)->isEnabled());
    dlg.steps.Open();
    QTRY_COMPARE(dlg.nReached.load(), 2);
    QCOMPARE(Label(dlg, IDC_TRANSFER_STATUS),
             QStringLiteral("正在列出資料夾… 3 個資料夾，42 個檔案"));
    QCOMPARE(Label(dlg, IDC_BATCH_CURRENT), QStringLiteral("/pub/docs"));
    QVERIFY(!Button(dlg, IDC_BATCH_SKIP)->isEnabled()); // listing moves no file
    dlg.steps.Open();
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Accepted));
}

void TestBatchDialog::longCurrentName()
{
    // The path is made too long for the label on purpose: 30 wide characters and 40 letters
    // between a short head and the file name.
    const QString name = QStringLiteral("/srv/ftp/") + QString(30, u'資') + QStringLiteral("/") +
                         QString(40, u'x') + QStringLiteral("/最後的檔案.bin");
    DrivenBatchDlg dlg(Batch(true), [name](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(1, 1, name));
        d.nReached = 1;
        d.steps.Pass(1);
        d.BatchDone(Done(1));
    });
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QTRY_COMPARE(dlg.nReached.load(), 1);
    auto* label = dlg.Control<QLabel>(IDC_BATCH_CURRENT);
    // Both ends stay readable; the whole path is in the tip.
    QVERIFY2(label->text().contains(u'…'), qPrintable(label->text()));
    QVERIFY(label->text().startsWith(QStringLiteral("/srv/")));
    QVERIFY(label->text().endsWith(QStringLiteral(".bin")));
    // horizontalAdvance measures the shown text in the label's own font, so the elided text must
    // fit the label's width.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
    QCOMPARE(label->toolTip(), name);
    // CurrentText keeps the full path even though the label shows it shortened.
    QCOMPARE(dlg.CurrentText(), name);
    dlg.steps.Open();
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Accepted));
}

void TestBatchDialog::replaceQuestion_data()
{
    QTest::addColumn<QString>("action"); // a button's text, "escape" or "close"
    // local picks both the batch direction (a download when true) and the local argument of
    // AskReplace; local names are expected with native separators.
    QTest::addColumn<bool>("local");
    QTest::addColumn<int>("answer");
    QTest::newRow("是") << QStringLiteral("是(&Y)") << true << int(Answer::Yes);
    QTest::newRow("否") << QStringLiteral("否(&N)") << true << int(Answer::No);
    QTest::newRow("全部皆是") << QStringLiteral("全部皆是(&A)") << false << int(Answer::YesToAll);
    QTest::newRow("全部皆否") << QStringLiteral("全部皆否(&L)") << false << int(Answer::NoToAll);
    // Escape, closing the box and Enter all give No; Enter does because No is the default button,
    // which the test checks too.
    QTest::newRow("Escape is no") << QStringLiteral("escape") << true << int(Answer::No);
    QTest::newRow("close box is no") << QStringLiteral("close") << false << int(Answer::No);
    QTest::newRow("Enter is no") << QStringLiteral("enter") << true << int(Answer::No);
}

void TestBatchDialog::replaceQuestion()
{
    QFETCH(QString, action);
    QFETCH(bool, local);
    QFETCH(int, answer);
    const QString name = local ? QStringLiteral("/tmp/下載/a.bin") : QStringLiteral("/pub/a.bin");
    DrivenBatchDlg dlg(Batch(local), [name, local](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(1, 3, name));
        // AskReplace is called on the worker thread and blocks it until the box on the dialog's
        // thread is answered; the script ends with BatchDone only afterwards.
        d.nAnswer = int(d.AskReplace(name, local));
        d.BatchDone(Done(1));
    });
    // The question runs its own loop: answered from a timer, as a user would.
    QString text;
    QStringList buttons;
    bool defaultIsNo = false;
    bool overDialog = false;
    QTimer answerer;
    connect(&answerer, &QTimer::timeout, [&] {
        QMessageBox* box = ActiveBox();
        if (!box)
            return;
        // The timer stops at the first box seen, so one question gets exactly one action.
        answerer.stop();
        text = box->text();
        // The box must be parented to the batch dialog, not shown free-standing.
        overDialog = box->parentWidget() == &dlg;
        for (QAbstractButton* button : box->buttons())
            buttons << button->text();
        defaultIsNo = box->defaultButton() == box->button(QMessageBox::No);
        if (action == QLatin1String("escape")) {
            QTest::keyClick(box, Qt::Key_Escape);
        } else if (action == QLatin1String("close")) {
            box->close();
        } else if (action == QLatin1String("enter")) {
            QTest::keyClick(box, Qt::Key_Return);
        } else {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == action)
                    button->click();
            }
        }
    });
    answerer.start(10);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // The script's Done(1) has nothing skipped, so the dialog ends Accepted for every answer; the
    // answer itself is checked through nAnswer.
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Accepted));
    const QString shown = local ? QDir::toNativeSeparators(name) : name;
    QCOMPARE(text, StringTable::Text(IDS_ASK_REPLACE).arg(shown));
    QVERIFY(overDialog);
    buttons.sort();
    QCOMPARE(buttons, (QStringList{QStringLiteral("全部皆否(&L)"), QStringLiteral("全部皆是(&A)"),
                                   QStringLiteral("否(&N)"), QStringLiteral("是(&Y)")}));
    QVERIFY(defaultIsNo);
    QCOMPARE(dlg.nAnswer.load(), answer);
}

void TestBatchDialog::noQuestionOnceCancelled()
{
    DrivenBatchDlg dlg(Batch(true), [](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(1, 3, QStringLiteral("/pub/a.bin")));
        // Waits until the Cancel click has reached CancelWorker, so the question below comes after
        // the cancel.
        d.requests.Pass(1);
        d.nAnswer = int(d.AskReplace(QStringLiteral("/tmp/a.bin"), true));
        d.BatchDone(Done(0, 1, 0, true));
    });
    // BoxWatcher would record the text of any box and answer it Yes; an empty list proves that no
    // box came.
    BoxWatcher boxes(QMessageBox::Yes);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Waiting for Skip to be enabled means the first progress report is shown before Cancel is
    // pressed.
    QTRY_VERIFY(Button(dlg, IDC_BATCH_SKIP)->isEnabled());
    QTest::mouseClick(Button(dlg, IDCANCEL), Qt::LeftButton);
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Rejected));
    // After a cancel AskReplace returns No without asking, and the cancelled summary makes the
    // dialog end Rejected and want a summary.
    QCOMPARE(dlg.nAnswer.load(), int(Answer::No));
    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(dlg.WantsSummary());
}

void TestBatchDialog::skip()
{
    DrivenBatchDlg dlg(Batch(true), [](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(1, 2, QStringLiteral("/pub/a.bin"), 10, 100));
        // Blocks until the Skip press has reached SkipWorker.
        d.requests.Pass(1);
        // The skipped file's last report, before the engine drops it.
        d.ShowProgress(Progress(1, 2, QStringLiteral("/pub/a.bin"), 20, 100));
        d.nReached = 1;
        d.steps.Pass(1);
        d.ShowProgress(Progress(2, 2, QStringLiteral("/pub/b.bin"), 50, 100));
        d.nReached = 2;
        d.steps.Pass(2);
        BatchSummary summary = Done(1, 1);
        summary.notes.push_back(Note(true, QStringLiteral("/pub/a.bin"), TransferError::Skipped));
        d.BatchDone(summary);
    });
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QPushButton* skip = Button(dlg, IDC_BATCH_SKIP);
    QTRY_VERIFY(skip->isEnabled());
    QTest::mouseClick(skip, Qt::LeftButton);
    QTRY_COMPARE(dlg.nReached.load(), 1);
    // After a press Skip stays disabled until the next file is reported, even though the skipped
    // file sends another report first.
    QVERIFY(!skip->isEnabled()); // one press, one file
    // A click on a disabled button is ignored, so nSkips stays at 1.
    QTest::mouseClick(skip, Qt::LeftButton);
    QCOMPARE(dlg.nSkips.load(), 1);
    QVERIFY(!dlg.bCancelled);
    QVERIFY(Button(dlg, IDCANCEL)->isEnabled());
    dlg.steps.Open();
    QTRY_COMPARE(dlg.nReached.load(), 2);
    // The report for file 2 turns Skip back on.
    QVERIFY(skip->isEnabled());
    QCOMPARE(Label(dlg, IDC_BATCH_FILES), QStringLiteral("檔案 2 / 2"));
    dlg.steps.Open();
    // One skipped file is enough for Rejected and a summary.
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Rejected));
    QVERIFY(dlg.WantsSummary());
    QCOMPARE(dlg.Summary().nSkipped, 1);
}

void TestBatchDialog::cancel_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << QStringLiteral("button");
    QTest::newRow("Escape") << QStringLiteral("escape");
    QTest::newRow("close box") << QStringLiteral("close");
}

void TestBatchDialog::cancel()
{
    QFETCH(QString, how);
    DrivenBatchDlg dlg(Batch(true), [](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(2, 5, QStringLiteral("/pub/b.bin"), 10, 100));
        // The status changes below come after the cancel has reached the worker.
        d.requests.Pass(1);
        // Reports that were under way when the cancel came change no status.
        d.SetStatus(TransferStatus::Connected, QStringLiteral("127.0.0.1"));
        d.ShowProgress(Progress(2, 5, QStringLiteral("/pub/b.bin"), 20, 100));
        d.nReached = 1;
        d.steps.Pass(1);
        d.BatchDone(Done(1, 0, 0, true));
    });
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QPushButton* cancel = Button(dlg, IDCANCEL);
    QTRY_VERIFY(Button(dlg, IDC_BATCH_SKIP)->isEnabled());
    if (how == QLatin1String("button"))
        QTest::mouseClick(cancel, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
    // Closing again after the cancel reached the worker leaves the outcome as checked below.
    dlg.close(); // a second request changes nothing
    // By now the script has made its late status and progress calls, and the checks below show
    // they changed neither the status nor the buttons.
    QTRY_COMPARE(dlg.nReached.load(), 1);
    QVERIFY(dlg.bCancelled);
    QVERIFY(dlg.isVisible()); // up until the worker has ended
    QVERIFY(finished.isEmpty());
    QVERIFY(!cancel->isEnabled());
    QVERIFY(!Button(dlg, IDC_BATCH_SKIP)->isEnabled());
    // The cancelling text stays even after the script's later SetStatus(Connected).
    QCOMPARE(Label(dlg, IDC_TRANSFER_STATUS), StringTable::Text(IDS_STATUS_CANCELLING));
    dlg.steps.Open();
    QCOMPARE(WaitEnd(dlg, finished), int(QDialog::Rejected));
    QVERIFY(dlg.WantsSummary());
    QVERIFY(dlg.Summary().bCancelled);
    // The counts come from the worker's own BatchDone, here one file done before the cancel.
    QCOMPARE(dlg.Summary().nDone, 1);
}

void TestBatchDialog::destroyedWhileRunning()
{
    // The worker goes on calling the window after the cancel; the window, going away, must
    // keep answering (without asking) until the worker has ended, or both wait for ever.
    std::atomic<int> answer{-1};
    BoxWatcher boxes(QMessageBox::Yes);
    auto* dlg = new DrivenBatchDlg(Batch(true), [&answer](DrivenBatchDlg& d) {
        d.ShowProgress(Progress(1, 2, QStringLiteral("/pub/a.bin")));
        d.nReached = 1;
        // The script blocks here, so the delete below happens while the worker is still running.
        d.requests.Pass(1);
        d.ShowProgress(Progress(2, 2, QStringLiteral("/pub/b.bin")));
        answer = int(d.AskReplace(QStringLiteral("/tmp/b.bin"), true));
        d.BatchDone(Done(1, 1, 0, true));
    });
    dlg->open();
    QTRY_COMPARE(dlg->nReached.load(), 1);
    // delete runs ~DrivenBatchDlg, which calls EndWorker and joins the thread. Both checks below
    // therefore see the script's finished calls.
    delete dlg;
    // The replace question made during the teardown returned No, and no box was shown for it.
    QCOMPARE(answer.load(), int(Answer::No));
    QCOMPARE(boxes.texts(), QStringList());
}

void TestBatchDialog::outcome_data()
{
    QTest::addColumn<BatchSummary>("reported");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("wantsSummary");
    QTest::addColumn<QString>("box"); // the failure box's text, when one comes

    // Only a batch with nothing skipped, failed or cancelled ends Accepted; an empty folder,
    // Done(0), counts as all done.
    QTest::newRow("all done") << Done(5) << int(QDialog::Accepted) << false << QString();
    QTest::newRow("an empty folder") << Done(0) << int(QDialog::Accepted) << false << QString();
    QTest::newRow("one skipped") << Done(4, 1) << int(QDialog::Rejected) << true << QString();
    QTest::newRow("one failed") << Done(4, 0, 1) << int(QDialog::Rejected) << true << QString();
    QTest::newRow("cancelled") << Done(2, 0, 0, true) << int(QDialog::Rejected) << true
                               << QString();
    QTest::newRow("cancelled before anything")
        << Done(0, 0, 0, true) << int(QDialog::Rejected) << true << QString();
    BatchSummary unreachable;
    unreachable.failure.eError = TransferError::Connect;
    unreachable.failure.strDetail = QStringLiteral("Couldn't connect to server (7)");
    // A failure with nothing done ends in one error box with ErrorText's wording and no summary.
    QTest::newRow("no connection") << unreachable << int(QDialog::Rejected) << false
                                   << TransferText::ErrorText(unreachable.failure);
    // The same failure after three files done asks for the summary instead of a box.
    BatchSummary dropped = unreachable;
    dropped.nDone = 3;
    QTest::newRow("connection lost after three files")
        << dropped << int(QDialog::Rejected) << true << QString();
}

void TestBatchDialog::outcome()
{
    QFETCH(BatchSummary, reported);
    QFETCH(int, result);
    QFETCH(bool, wantsSummary);
    QFETCH(QString, box);
    DrivenBatchDlg dlg(Batch(true), [reported](DrivenBatchDlg& d) { d.BatchDone(reported); });
    // With no button given, BoxWatcher still records any box's text; only the "no connection" row
    // expects one.
    BoxWatcher boxes;
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    QCOMPARE(WaitEnd(dlg, finished), result);
    QCOMPARE(dlg.WantsSummary(), wantsSummary);
    QCOMPARE(boxes.texts(), box.isEmpty() ? QStringList() : QStringList{box});
    // IsFinished and the summary's counts are checked after the dialog ends, whatever its result.
    QVERIFY(dlg.IsFinished());
    QCOMPARE(dlg.Summary().nDone, reported.nDone);
}

void TestBatchDialog::summary_data()
{
    QTest::addColumn<BatchSummary>("reported");
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("rows"); // name, result and reason, tab-separated
    QTest::addColumn<QString>("cut");

    // tab is never used; the rows below write their tabs inline.
    const QString tab = QStringLiteral("\t");
    BatchSummary mixed = Done(7, 2, 1);
    // The rows cover an unsafe name, a declined replace shown as "已存在，未取代。" and a failure whose
    // detail has a line break.
    mixed.notes = {Note(true, QStringLiteral("/pub/../x"), TransferError::UnsafeName),
                   Note(true, QStringLiteral("D:\\下載\\a.txt"), TransferError::Declined),
                   Note(false, QStringLiteral("/pub/b.bin"), TransferError::OpenRemote,
                        QStringLiteral("Server denied you to change to the given directory\n"
                                       "550 No such file."))};
    QTest::newRow("download with notes")
        << mixed << true << QStringLiteral("下載結束：7 個檔案完成，2 個略過，1 個失敗。")
        << QStringList{QStringLiteral("/pub/../x\t略過\t") +
                           TransferText::ErrorText(mixed.notes[0].failure),
                       QStringLiteral("D:\\下載\\a.txt\t略過\t已存在，未取代。"),
                       QStringLiteral("/pub/b.bin\t失敗\t檔案開啟錯誤：Server denied you to "
                                      "change to the given directory 550 No such file.")}
        << QString();
    QTest::newRow("upload cancelled")
        << Done(3, 0, 0, true) << false
        << QStringLiteral("上傳已取消。取消前 3 個檔案完成，0 個略過，0 個失敗。") << QStringList()
        << QString();
    BatchSummary stopped = Done(2, 0, 1);
    stopped.failure.eError = TransferError::Connect;
    stopped.failure.strDetail = QStringLiteral("Connection reset");
    stopped.notes = {Note(false, QStringLiteral("/home/u/c.bin"), TransferError::Upload,
                          QStringLiteral("Connection reset"))};
    // A batch-wide failure adds a second heading line, "傳遞無法繼續：", followed by its ErrorText.
    QTest::newRow("stopped by the connection")
        << stopped << false
        << QStringLiteral("上傳結束：2 個檔案完成，0 個略過，1 個失敗。\n傳遞無法繼續：") +
               TransferText::ErrorText(stopped.failure)
        << QStringList{QStringLiteral("/home/u/c.bin\t失敗\t檔案上傳錯誤 Connection reset")}
        << QString();
    // Five more skips are counted than notes are given. The heading counts all 1005 while the
    // table holds the first kMaxNotes, and the cut line names both numbers.
    BatchSummary many = Done(0, BatchSummary::kMaxNotes + 5, 0);
    for (int i = 0; i < BatchSummary::kMaxNotes; ++i)
        many.notes.push_back(
            Note(true, QStringLiteral("/pub/%1").arg(i), TransferError::NotEncodable));
    QTest::newRow("cut at the notes' limit")
        << many << true << QStringLiteral("下載結束：0 個檔案完成，1005 個略過，0 個失敗。")
        << QStringList() << QStringLiteral("只列出前 1000 項，共 1005 項。");
    // Silences the unused-variable warning for tab.
    Q_UNUSED(tab);
}

void TestBatchDialog::summary()
{
    QFETCH(BatchSummary, reported);
    QFETCH(bool, download);
    QFETCH(QString, heading);
    QFETCH(QStringList, rows);
    QFETCH(QString, cut);

    CBatchSummaryDlg dlg(reported, download);
    QCOMPARE(dlg.windowTitle(), download ? QStringLiteral("下載結果") : QStringLiteral("上傳結果"));
    QCOMPARE(dlg.Heading(), heading);
    auto* shownHeading = dlg.findChild<QLabel*>(QStringLiteral("summaryHeading"));
    QVERIFY(shownHeading);
    QCOMPARE(shownHeading->text(), heading);
    QTreeWidget* table = dlg.NotesTable();
    // A summary with no notes has no table at all, so NotesTable returns null then.
    QCOMPARE(table != nullptr, !reported.notes.empty());
    if (table) {
        QCOMPARE(table->topLevelItemCount(), int(reported.notes.size()));
        QCOMPARE(table->headerItem()->text(0), QStringLiteral("名稱"));
        QCOMPARE(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        // A reason's own line breaks stay in its tip.
        for (int row = 0; row < rows.size(); ++row) {
            const QTreeWidgetItem* item = table->topLevelItem(row);
            QCOMPARE(QStringList({item->text(0), item->text(1), item->text(2)}).join(u'\t'),
                     rows[row]);
            // The tip holds BatchNoteReason for the row's failure, which keeps the detail's own
            // line breaks.
            QCOMPARE(item->toolTip(2),
                     TransferText::BatchNoteReason(reported.notes[size_t(row)].failure));
        }
    }
    auto* cutLabel = dlg.findChild<QLabel*>(QStringLiteral("summaryNotesCut"));
    QCOMPARE(cutLabel ? cutLabel->text() : QString(), cut);
    const QString plain = dlg.PlainText();
    // PlainText starts with the heading line, then has each row on its own line; when there is a
    // cut line, it comes last.
    QVERIFY(plain.startsWith(heading + u'\n'));
    for (const QString& row : rows)
        QVERIFY2(plain.contains(u'\n' + row + u'\n'), qPrintable(plain));
    if (!cut.isEmpty())
        QVERIFY(plain.endsWith(u'\n' + cut + u'\n'));
}

void TestBatchDialog::summaryCopies()
{
    BatchSummary summary = Done(1, 1, 1);
    summary.notes = {Note(true, QStringLiteral("/a"), TransferError::Skipped),
                     Note(false, QStringLiteral("/b"), TransferError::MakeFolder,
                          QStringLiteral("550 Denied."))};
    CBatchSummaryDlg dlg(summary, true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Clearing first means the comparison cannot pass on text left from an earlier test.
    QApplication::clipboard()->clear();
    auto* copy = dlg.findChild<QPushButton*>(QStringLiteral("summaryCopyButton"));
    QVERIFY(copy);
    copy->click();
    // The Copy button puts the whole of PlainText on the clipboard.
    QCOMPARE(QApplication::clipboard()->text(), dlg.PlainText());

    QTreeWidget* table = dlg.NotesTable();
    table->setFocus();
    // Only the second row is selected, so Ctrl+C copies that row alone: its three cells joined by
    // tabs, with a trailing newline.
    table->topLevelItem(1)->setSelected(true);
    QTest::keySequence(table, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("/b\t失敗\t無法建立資料夾：550 Denied.\n"));
}

void TestBatchDialog::commandsWithoutTransfer_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("seen");
    // Rows name a command by a test-local label, and seen lists the windows ModalScript must meet:
    // none when the command ends before any dialog.
    QTest::newRow("download of '..' alone") << QStringLiteral("download ..") << QStringList();
    QTest::newRow("download folder dialog cancelled")
        << QStringLiteral("download") << QStringList{QStringLiteral("file 選擇下載資料夾")};
    QTest::newRow("upload of nothing") << QStringLiteral("upload none") << QStringList();
    QTest::newRow("files dialog cancelled")
        << QStringLiteral("files") << QStringList{QStringLiteral("file 上傳")};
    QTest::newRow("folder dialog cancelled")
        << QStringLiteral("folder") << QStringList{QStringLiteral("file 選擇上傳資料夾")};
}

void TestBatchDialog::commandsWithoutTransfer()
{
    QFETCH(QString, command);
    QFETCH(QStringList, seen);
    // An empty path makes ModalScript cancel each file dialog that comes up.
    ModalScript script{QString()};
    bool loginRead = false;
    // None of these commands reaches the account: each ends before it needs one, which loginRead
    // proves.
    const auto readLogin = [&] {
        loginRead = true;
        return TransferLogin();
    };
    // A BatchEntry holds a name, a folder flag and a size, -1 for folders. A ".." entry alone
    // leaves nothing to download, so no folder dialog comes.
    const BatchEntry up{"..", true, -1};
    const BatchEntry file{"a.bin", false, 10};
    Result result = Result::Completed;
    if (command == QLatin1String("download .."))
        result = CTransferCommands::DownloadBatch(nullptr, readLogin, "/pub", {up}, false);
    else if (command == QLatin1String("download"))
        result = CTransferCommands::DownloadBatch(nullptr, readLogin, "/pub", {up, file}, false);
    else if (command == QLatin1String("upload none"))
        result = CTransferCommands::UploadBatch(nullptr, {}, "/pub", {}, false);
    else if (command == QLatin1String("files"))
        result = CTransferCommands::Upload(nullptr, {}, "/pub");
    else
        result = CTransferCommands::UploadFolder(nullptr, {}, "/pub", false);
    // NoTransfer is the result for both nothing to move and a cancelled dialog.
    QCOMPARE(result, Result::NoTransfer);
    QCOMPARE(script.Seen(), seen);
    QVERIFY(!loginRead);
}

void TestBatchDialog::downloadBatchUnreachable()
{
    // A port nothing listens on: the batch cannot start, and says why in one box.
    QTcpServer probe;
    // Listening on port 0 gets a free port from the system; closing it again leaves a port that
    // nothing listens on.
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QTemporaryDir local;
    const QString folder = QDir(local.path()).filePath(QStringLiteral("下載"));
    QVERIFY(QDir().mkpath(folder));
    ModalScript script(folder);
    QStringList readAt;
    const auto readLogin = [&] {
        // Recording Seen here proves the order: the folder dialog has come and no box yet when the
        // login is read.
        readAt = script.Seen(); // the account is read after the folder dialog
        TransferLogin login;
        login.strHost = QStringLiteral("127.0.0.1");
        login.nPort = port;
        return login;
    };
    const QList<BatchEntry> entries{{"a.bin", false, 10}, {"docs", true, -1}};
    QCOMPARE(CTransferCommands::DownloadBatch(nullptr, readLogin, "/pub", entries, false),
             Result::NotCompleted);
    QCOMPARE(readAt, QStringList{QStringLiteral("file 選擇下載資料夾")});
    const QStringList seen = script.Seen();
    // The folder dialog and then one error box, whose text is not fixed here.
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[1].startsWith(QStringLiteral("box ")), qPrintable(seen[1]));
    // The chosen folder is remembered under Transfers/LastFolder even though the batch failed.
    QCOMPARE(QDir(QSettings().value(QStringLiteral("Transfers/LastFolder")).toString()),
             QDir(folder));
    // A failed connection leaves the chosen folder empty.
    QCOMPARE(names(folder), QStringList());
}

void TestBatchDialog::endToEnd_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("a folder and files down") << true;
    QTest::newRow("a folder and files up, as dropped") << false;
}

void TestBatchDialog::endToEnd()
{
    QFETCH(bool, download);
    QVERIFY(StartServer());
    // Download copies from the served root to the local folder, upload the other way, so the same
    // tree checks serve both rows.
    const QString from = download ? m_pRoot->path() : m_pLocal->path();
    const QString to = download ? m_pLocal->path() : m_pRoot->path();
    QVERIFY(writeFile(from + QStringLiteral("/docs/a.txt"), RandomBytes(3000)));
    QVERIFY(writeFile(from + QStringLiteral("/docs/子資料夾/b.bin"), RandomBytes(70000)));
    QVERIFY(QDir(from).mkpath(QStringLiteral("docs/empty")));
    QVERIFY(writeFile(from + QStringLiteral("/報表.csv"), RandomBytes(1234)));
    // left.txt is in the source folder but not in the batch; it must not arrive.
    QVERIFY(writeFile(from + QStringLiteral("/left.txt"), "not in the batch"));
    QVERIFY(QDir(to).mkpath(QStringLiteral("in")));

    // An upload gets an empty path, so a file dialog, if one came, would be cancelled and the
    // result would not be Completed.
    const QString folder = download ? Local(QStringLiteral("in")) : QString();
    ModalScript script(folder);
    const TransferBatch batch = ServerBatch(download);
    Result result = Result::NoTransfer;
    if (download) {
        const QList<BatchEntry> entries{
            {"docs", true, -1}, {"報表.csv", false, 1234}, {"..", true, -1}};
        result = CTransferCommands::DownloadBatch(
            nullptr, [&] { return batch.login; }, "/", entries, false);
    } else {
        result = CTransferCommands::UploadBatch(
            nullptr, batch.login, "/in",
            {Local(QStringLiteral("docs")), Local(QStringLiteral("報表.csv"))}, false);
    }
    QCOMPARE(result, Result::Completed);
    // The end box counts files only, three here; folders, including the empty one, are not
    // counted.
    QStringList seen{download ? QStringLiteral("box 3 個檔案下載完成")
                              : QStringLiteral("box 3 個檔案上傳完成")};
    if (download)
        seen.prepend(QStringLiteral("file 選擇下載資料夾"));
    QCOMPARE(script.Seen(), seen);
    QStringList expected = Tree(from);
    // Expected is the source tree without left.txt, in Tree's own "name=hex" form.
    expected.removeAll(QStringLiteral("left.txt=") +
                       QString::fromLatin1(QByteArray("not in the batch").toHex().left(32)));
    QCOMPARE(Tree(to + QStringLiteral("/in")), expected);
    // Tree cannot show folders without files, so the empty folder is checked directly.
    QVERIFY(QFileInfo(to + QStringLiteral("/in/docs/empty")).isDir());
}

void TestBatchDialog::replaceToAll_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("replaced");
    // a, b and c exist locally and d does not, so at most three questions come and d is always
    // written.
    QTest::newRow("全部皆是: asked once, all replaced")
        << QStringLiteral("全部皆是(&A)") << 1 << true;
    QTest::newRow("全部皆否: asked once, all kept") << QStringLiteral("全部皆否(&L)") << 1 << false;
    QTest::newRow("是: asked for each") << QStringLiteral("是(&Y)") << 3 << true;
}

void TestBatchDialog::replaceToAll()
{
    QFETCH(QString, button);
    QFETCH(int, asked);
    QFETCH(bool, replaced);
    QVERIFY(StartServer());
    QList<BatchEntry> entries;
    for (const QString& name : {QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                QStringLiteral("c.txt"), QStringLiteral("d.txt")}) {
        // Remote content starts "new " and local "old ", so the final local content tells whether
        // each file was replaced.
        QVERIFY(writeFile(Remote(name), "new " + name.toUtf8()));
        if (name != QLatin1String("d.txt"))
            QVERIFY(writeFile(Local(name), "old " + name.toUtf8()));
        entries.append({name.toUtf8(), false, 5});
    }
    TransferBatch batch = ServerBatch(true);
    batch.remoteEntries = entries;
    // This uses the real dialog and its own engine against the test server, not the scripted
    // worker.
    CBatchTransferDlg dlg(batch);
    ReplaceAnswerer answers(button);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Declining any file counts as a skip, so only the replace-all row ends Accepted; the limit is
    // 30 seconds for the real transfer.
    QCOMPARE(WaitEnd(dlg, finished, 30000), int(replaced ? QDialog::Accepted : QDialog::Rejected));

    QCOMPARE(answers.Asked(), asked);
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        QCOMPARE(readFile(Local(QString::fromLatin1(name))),
                 QByteArray(replaced ? "new " : "old ") + name);
    QCOMPARE(readFile(Local(QStringLiteral("d.txt"))), QByteArray("new d.txt"));
    // Replacing gives 4 done. Keeping gives 1 done (d.txt) and 3 skipped, each noted as Declined.
    QCOMPARE(dlg.Summary().nDone, replaced ? 4 : 1);
    QCOMPARE(dlg.Summary().nSkipped, replaced ? 0 : 3);
    QCOMPARE(dlg.WantsSummary(), !replaced);
    for (const BatchNote& note : dlg.Summary().notes)
        QCOMPARE(note.failure.eError, TransferError::Declined);
    // The local folder holds only the four names, so no partial or temporary file is left behind.
    QCOMPARE(names(m_pLocal->path()),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt"),
                          QStringLiteral("d.txt")}));
}

void TestBatchDialog::skipOneFile()
{
    QVERIFY(StartServer());
    QVERIFY(writeFile(Remote(QStringLiteral("a.txt")), "first"));
    // 4 << 30 is 4 GiB, far more than can arrive before the Skip press; the file must still be
    // moving when it is pressed.
    QVERIFY(SparseFile(Remote(QStringLiteral("big.bin")), qint64(4) << 30));
    QVERIFY(writeFile(Remote(QStringLiteral("c.txt")), "last"));
    TransferBatch batch = ServerBatch(true);
    batch.remoteEntries = {
        {"a.txt", false, 5}, {"big.bin", false, qint64(4) << 30}, {"c.txt", false, 4}};
    CBatchTransferDlg dlg(batch);
    BoxWatcher boxes;
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Pressed once the big file's data is moving: a megabyte of it is across ("<total> 之 <done>").
    auto* bytes = dlg.Control<QLabel>(IDC_BATCH_BYTES);
    // The wait lasts until big.bin is current and its bytes label ends in " MB", with up to 20
    // seconds for the connection and the first file.
    QTRY_VERIFY_WITH_TIMEOUT(dlg.CurrentText().endsWith(QStringLiteral("big.bin")) &&
                                 bytes->text().endsWith(QStringLiteral(" MB")),
                             20000);
    QTest::mouseClick(dlg.Control<QPushButton>(IDC_BATCH_SKIP), Qt::LeftButton);
    // The skip makes the batch end Rejected, with no box and with a summary.
    QCOMPARE(WaitEnd(dlg, finished, 30000), int(QDialog::Rejected));

    QCOMPARE(boxes.texts(), QStringList());
    QVERIFY(dlg.WantsSummary());
    const BatchSummary& summary = dlg.Summary();
    QCOMPARE(summary.nDone, 2);
    QCOMPARE(summary.nSkipped, 1);
    QVERIFY(!summary.bCancelled);
    QCOMPARE(summary.notes.size(), size_t(1));
    QCOMPARE(summary.notes[0].failure.eError, TransferError::Skipped);
    QVERIFY(summary.notes[0].strName.endsWith(QStringLiteral("big.bin")));
    QCOMPARE(readFile(Local(QStringLiteral("c.txt"))), QByteArray("last"));
    // The skipped file leaves nothing local, and c.txt still arrives after it.
    QCOMPARE(names(m_pLocal->path()),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("c.txt")}));
}

void TestBatchDialog::cancelHalfWay()
{
    QVERIFY(StartServer());
    QVERIFY(writeFile(Remote(QStringLiteral("a.txt")), "first"));
    QVERIFY(SparseFile(Remote(QStringLiteral("big.bin")), qint64(4) << 30));
    QVERIFY(writeFile(Remote(QStringLiteral("c.txt")), "last"));
    // A local big.bin already exists, so the one replace question comes for it and is answered
    // Yes.
    QVERIFY(writeFile(Local(QStringLiteral("big.bin")), "old content"));
    TransferBatch batch = ServerBatch(true);
    batch.remoteEntries = {
        {"a.txt", false, 5}, {"big.bin", false, qint64(4) << 30}, {"c.txt", false, 4}};
    CBatchTransferDlg dlg(batch);
    ReplaceAnswerer answers(QStringLiteral("是(&Y)"));
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    auto* bytes = dlg.Control<QLabel>(IDC_BATCH_BYTES);
    QTRY_VERIFY_WITH_TIMEOUT(dlg.CurrentText().endsWith(QStringLiteral("big.bin")) &&
                                 bytes->text().endsWith(QStringLiteral(" MB")),
                             20000);
    // The cancel comes while big.bin's data is moving, after a.txt is done.
    QTest::mouseClick(dlg.Control<QPushButton>(IDCANCEL), Qt::LeftButton);
    QCOMPARE(WaitEnd(dlg, finished, 30000), int(QDialog::Rejected));

    QCOMPARE(answers.Asked(), 1);
    QVERIFY(dlg.WantsSummary());
    QVERIFY(dlg.Summary().bCancelled);
    // Only a.txt finished, so nDone is 1.
    QCOMPARE(dlg.Summary().nDone, 1);
    // The replaced file is as it was, the one after it never came, and nothing is left over.
    QCOMPARE(readFile(Local(QStringLiteral("big.bin"))), QByteArray("old content"));
    QCOMPARE(readFile(Local(QStringLiteral("a.txt"))), QByteArray("first"));
    QCOMPARE(names(m_pLocal->path()),
             (QStringList{QStringLiteral("a.txt"), QStringLiteral("big.bin")}));
}

// QTEST_MAIN creates the application object and runs every private slot of TestBatchDialog in
// declaration order.
QTEST_MAIN(TestBatchDialog)
#include "tst_batchdialog.moc"
