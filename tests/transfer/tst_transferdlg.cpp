// The transfer dialog with real widgets against a real FTP server (pyftpdlib): results,
// messages, cancel from the button, Escape and the close box, the replace questions, and
// pictures of it mid-transfer (saved when COPPICE_SNAPSHOT_DIR is set). A scripted server
// refuses an upload's rename, for the question that follows.
#include "BoxWatcher.h"
#include "PyFtpServer.h"
#include "ScriptedFtpServer.h"
#include "TransferFixture.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "transfer/FTPTransferDlg.h"
#include "transfer/TransferAnimation.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace TransferFixture;

namespace {

// Returns the label's text for a control id, or the marker "<no label>" when the control is
// missing or not a QLabel, so a failed comparison prints that marker instead of dereferencing
// null.
QString LabelText(const CFTPTransferDlg& dlg, int id)
{
    auto* label = qobject_cast<QLabel*>(dlg.Control(id));
    return label ? label->text() : QStringLiteral("<no label>");
}

} // namespace

// Qt Test runs init before and cleanup after every test function and every data row, so each case
// gets its own FTP server and empty folders.
class TestTransferDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void template152();
    void completes_data();
    void completes();
    void failureShowsMessage();
    void cancel_data();
    void cancel();
    void replaceQuestion_data();
    void replaceQuestion();
    void renameRefusedQuestion_data();
    void renameRefusedQuestion();
    void midTransferSnapshot_data();
    void midTransferSnapshot();

private:
    TransferRequest Request(bool download, const QByteArray& remote, const QString& local) const;
    int Run(CFTPTransferDlg& dlg, int ms = 30000);

    // Folder the FTP server serves as its root; a remote path "/x.bin" maps to
    // m_pRoot->filePath("x.bin").
    QTemporaryDir* m_pRoot = nullptr;
    // Local side of every transfer; tests check it holds no file beyond the expected ones.
    QTemporaryDir* m_pLocal = nullptr;
    CPyFtpServer* m_pServer = nullptr;
};

void TestTransferDlg::init()
{
    m_pRoot = new QTemporaryDir;
    m_pLocal = new QTemporaryDir;
    m_pServer = new CPyFtpServer;
    // On failure the server's own error text becomes the failure message, and the test function
    // does not run.
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
}

void TestTransferDlg::cleanup()
{
    // The server goes first, before the folder it serves is removed.
    delete m_pServer;
    delete m_pLocal;
    delete m_pRoot;
}

// Builds a passive-mode request to the loopback server with the fixture's account; remote is the
// server-side path with a leading '/', local an ordinary file path.
TransferRequest TestTransferDlg::Request(bool download, const QByteArray& remote,
                                         const QString& local) const
{
    TransferRequest request;
    request.bDownload = download;
    request.login.strHost = QStringLiteral("127.0.0.1");
    request.login.nPort = m_pServer->Port();
    request.login.strUserName = kUser;
    request.login.strPassword = kPassword;
    request.login.bPassive = true;
    request.baRemotePath = remote;
    request.strLocalPath = local;
    return request;
}

// Shows the dialog modally and returns its result once it has ended.
int TestTransferDlg::Run(CFTPTransferDlg& dlg, int ms)
{
    // The spy exists before open() so a finished signal sent early is still recorded.
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // wait() only sees a signal that arrives during the wait, so one already recorded counts too;
    // -1 means no result in time and cannot be mistaken for Accepted (1) or Rejected (0).
    if (!finished.wait(ms) && finished.isEmpty())
        return -1;
    // The first argument of QDialog::finished is the dialog's result code.
    return finished.first().first().toInt();
}

void TestTransferDlg::template152()
{
    // A default request, never started: this checks only the layout and the initial text.
    CFTPTransferDlg dlg{TransferRequest()};
    QCOMPARE(dlg.windowTitle(), QStringLiteral("檔案下載"));
    QVERIFY(qobject_cast<CTransferAnimation*>(dlg.Control(IDC_TRANSFER_ANIMATION)));
    auto* bar = qobject_cast<QProgressBar*>(dlg.Control(IDC_TRANSFER_PROGRESS));
    QVERIFY(bar);
    QCOMPARE(bar->maximum(), 100);
    auto* cancel = qobject_cast<QPushButton*>(dlg.Control(IDCANCEL));
    QVERIFY(cancel && cancel->isDefault());
    QCOMPARE(cancel->text(), QStringLiteral("取消"));
    for (int id :
         {IDC_TRANSFER_STATUS, IDC_TRANSFER_CAPTION, IDC_TRANSFER_TIME_LEFT, IDC_TRANSFER_SPEED})
        QCOMPARE(LabelText(dlg, id), QString());
    // Controls in their order from top to bottom, inside the dialog.
    int lastTop = -1;
    // Each control must sit strictly lower than the one before and wholly inside the dialog, in
    // this order.
    for (int id : {IDC_TRANSFER_ANIMATION, IDC_TRANSFER_STATUS, IDC_TRANSFER_CAPTION,
                   IDC_TRANSFER_PROGRESS, IDC_TRANSFER_TIME_LEFT, IDC_TRANSFER_SPEED, IDCANCEL}) {
        const QRect geometry = dlg.Control(id)->geometry();
        QVERIFY(geometry.top() > lastTop);
        QVERIFY(dlg.rect().contains(geometry));
        lastTop = geometry.top();
    }
}

void TestTransferDlg::completes_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestTransferDlg::completes()
{
    QFETCH(bool, download);
    // 300000 bytes, small enough to finish quickly on loopback.
    const QByteArray content = RandomBytes(300000);
    const QString local = m_pLocal->filePath(QStringLiteral("x.bin"));
    const QString remote = m_pRoot->filePath(QStringLiteral("x.bin"));
    // Only the source side is written; a download reads from the served root, an upload from the
    // local folder.
    QVERIFY(writeFile(download ? remote : local, content));

    CFTPTransferDlg dlg(Request(download, "/x.bin", local));
    BoxWatcher boxes;
    QCOMPARE(Run(dlg), int(QDialog::Accepted));

    // A clean run shows no message box at all.
    QCOMPARE(boxes.texts(), QStringList());
    QCOMPARE(readFile(download ? local : remote), content);
    // The caption's wording and spacing differ by direction; after the run the title shows the
    // finished form at 100%.
    QCOMPARE(LabelText(dlg, IDC_TRANSFER_CAPTION),
             download ? QStringLiteral("自 127.0.0.1 下載  /x.bin ")
                      : QStringLiteral("上傳至 127.0.0.1/x.bin"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("已完成  100%  -  /x.bin"));
    QCOMPARE(qobject_cast<QProgressBar*>(dlg.Control(IDC_TRANSFER_PROGRESS))->value(), 100);
    // The status keeps the last transfer status; no separate finished status replaces it.
    QCOMPARE(LabelText(dlg, IDC_TRANSFER_STATUS),
             StringTable::Text(download ? IDS_STATUS_DOWNLOADING : IDS_STATUS_UPLOADING));
    QVERIFY(!static_cast<CTransferAnimation*>(dlg.Control(IDC_TRANSFER_ANIMATION))->IsPlaying());
    QVERIFY(dlg.IsFinished());
}

void TestTransferDlg::failureShowsMessage()
{
    CFTPTransferDlg dlg(Request(true, "/missing.bin", m_pLocal->filePath(QStringLiteral("m.bin"))));
    BoxWatcher boxes;
    // A missing remote file ends the dialog as rejected.
    QCOMPARE(Run(dlg), int(QDialog::Rejected));

    QCOMPARE(boxes.texts().size(), 1);
    // Exactly one box, beginning with the open-error text and then the server's 550 reply on its
    // own line; ErrorText holds the same string.
    QVERIFY2(boxes.texts().first().startsWith(QStringLiteral("檔案開啟錯誤：\n550 ")),
             qPrintable(boxes.texts().first()));
    QCOMPARE(dlg.ErrorText(), boxes.texts().first());
    // A failed download leaves no file, partial or empty, in the local folder.
    QVERIFY(names(m_pLocal->path()).isEmpty());
}

void TestTransferDlg::cancel_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<QString>("how");
    QTest::newRow("download, Cancel button") << true << QStringLiteral("button");
    QTest::newRow("download, Escape") << true << QStringLiteral("escape");
    QTest::newRow("download, close box") << true << QStringLiteral("close");
    QTest::newRow("upload, Cancel button") << false << QStringLiteral("button");
}

void TestTransferDlg::cancel()
{
    QFETCH(bool, download);
    QFETCH(QString, how);
    // libcurl's speed cap averages over seconds: the first megabytes come at once.
    const QByteArray content = RandomBytes(16 * 1048576);
    const QString local = m_pLocal->filePath(QStringLiteral("c.bin"));
    const QString remote = m_pRoot->filePath(QStringLiteral("c.bin"));
    QVERIFY(writeFile(download ? remote : local, content));
    // An existing local target makes the download ask to replace it; the watcher answers Yes so
    // the transfer goes ahead.
    if (download)
        QVERIFY(writeFile(local, "old target"));

    TransferRequest request = Request(download, "/c.bin", local);
    // 16 MiB at 2000 bytes per millisecond lasts about eight seconds.
    request.dMaxRate = 2000.0; // about 2 MB/s: seconds to cancel in
    CFTPTransferDlg dlg(request);
    BoxWatcher boxes(QMessageBox::Yes);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    auto* bar = qobject_cast<QProgressBar*>(dlg.Control(IDC_TRANSFER_PROGRESS));
    // Cancels only once the progress bar has moved, so cancelling falls in the data phase, not the
    // connection.
    QTRY_VERIFY_WITH_TIMEOUT(bar->value() > 0, 10000);

    auto* button = qobject_cast<QPushButton*>(dlg.Control(IDCANCEL));
    // The row picks one of three ways to cancel: clicking the button, pressing Escape, or closing
    // the window.
    if (how == QLatin1String("button"))
        QTest::mouseClick(button, Qt::LeftButton);
    else if (how == QLatin1String("escape"))
        QTest::keyClick(&dlg, Qt::Key_Escape);
    else
        dlg.close();
    // A second request changes nothing.
    dlg.close();
    // Right after the request and before the dialog ends, the button is disabled and the status
    // reads as cancelling.
    QVERIFY(!button->isEnabled());
    QCOMPARE(LabelText(dlg, IDC_TRANSFER_STATUS), StringTable::Text(IDS_STATUS_CANCELLING));
    QVERIFY(finished.wait(5000) || !finished.isEmpty());

    // A cancelled transfer ends rejected, and IsAborted tells it apart from a failure.
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Rejected));
    QVERIFY(dlg.IsAborted());
    // Only the download's replace question; no failure message.
    QCOMPARE(boxes.texts().size(), download ? 1 : 0);
    // The old target survives byte for byte and no partial file is left beside it.
    if (download) {
        QCOMPARE(readFile(local), QByteArray("old target"));
        QCOMPARE(names(m_pLocal->path()), QStringList{QStringLiteral("c.bin")});
    }
}

void TestTransferDlg::replaceQuestion_data()
{
    QTest::addColumn<bool>("download");
    QTest::addColumn<bool>("yes");
    QTest::newRow("local target, yes") << true << true;
    QTest::newRow("local target, no") << true << false;
    QTest::newRow("remote name, yes") << false << true;
    QTest::newRow("remote name, no") << false << false;
}

void TestTransferDlg::replaceQuestion()
{
    QFETCH(bool, download);
    QFETCH(bool, yes);
    const QString local = m_pLocal->filePath(QStringLiteral("r.bin"));
    const QString remote = m_pRoot->filePath(QStringLiteral("r.bin"));
    // Both sides exist: the source holds the new text and the target the old one.
    QVERIFY(writeFile(download ? remote : local, "new content"));
    QVERIFY(writeFile(download ? local : remote, "old content"));

    CFTPTransferDlg dlg(Request(download, "/r.bin", local));
    BoxWatcher boxes(yes ? QMessageBox::Yes : QMessageBox::No);
    QCOMPARE(Run(dlg), int(yes ? QDialog::Accepted : QDialog::Rejected));

    // A download's question names the local path in native separators; an upload's names the
    // remote path as sent to the server.
    const QString asked = download ? QDir::toNativeSeparators(local) : QStringLiteral("/r.bin");
    QCOMPARE(boxes.texts(), QStringList{StringTable::Text(IDS_ASK_REPLACE).arg(asked)});
    // Yes replaces the target and accepts; No keeps it, rejects, and sets no error text.
    QCOMPARE(readFile(download ? local : remote),
             yes ? QByteArray("new content") : QByteArray("old content"));
    QCOMPARE(dlg.ErrorText(), QString());
}

void TestTransferDlg::renameRefusedQuestion_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("yes: stored onto the target directly") << true;
    QTest::newRow("no: the target is kept") << false;
}

void TestTransferDlg::renameRefusedQuestion()
{
    QFETCH(bool, yes);
    const QByteArray content = RandomBytes(100000);
    const QString local = m_pLocal->filePath(QStringLiteral("up.bin"));
    QVERIFY(writeFile(local, content));
    // One data transfer as the server sees it: accept the data connection, answer 150, read until
    // the client closes, answer 226.
    const auto store = [](ScriptedFtpServer& server) -> ScriptedFtpServer& {
        return server.acceptData()
            .reply("150 Ok to send data")
            .readDataUntilClosed()
            .reply("226 Transfer complete.");
    };
    ScriptedFtpServer server;
    // The script logs in with any password, then answers the directory, passive and binary-type
    // commands in the order the engine sends them.
    server.reply("220 scripted")
        .expect("USER tester")
        .reply("331 Password required")
        .expectAny()
        .reply("230 Logged in")
        .expect("PWD")
        .reply("257 \"/\" is the current folder")
        .expect("CWD /")
        .reply("250 OK")
        .expect("EPSV")
        .replyEpsv()
        .expect("TYPE I")
        .reply("200 Binary")
        .expectAny(); // the STOR of the temporary name
    // After the upload to the temporary name, the next command (the rename) gets 550 and the one
    // after it 250.
    store(server).expectAny().reply("550 Permission denied.").expectAny().reply("250 Deleted.");
    // Only a Yes leads to a second passive transfer, this time sent straight to the target name.
    if (yes)
        store(server.expect("EPSV").replyEpsv().expect("STOR 資料.bin"));
    QVERIFY(server.start());

    TransferRequest request = Request(false, "/資料.bin", local);
    request.login.nPort = server.port();
    // With the replace question turned off, the rename question is the only box that can appear.
    request.bPromptReplace = false; // only the new question comes up
    CFTPTransferDlg dlg(request);
    BoxWatcher boxes(yes ? QMessageBox::Yes : QMessageBox::No);
    QCOMPARE(Run(dlg), int(yes ? QDialog::Accepted : QDialog::Rejected));
    // The script must be used up completely, so a missing or extra command fails here.
    QVERIFY(server.waitForScriptEnd());

    QVERIFY2(server.failures().isEmpty(), qPrintable(server.failures().join(u'\n')));
    const QList<QByteArray> transcript = server.transcript();
    // The temporary name is made by the engine, so it is read from the transcript: the target name
    // followed by ".coppice-" and more.
    const auto stored =
        std::find_if(transcript.begin(), transcript.end(), [](const QByteArray& line) {
            return line.startsWith("STOR 資料.bin.coppice-");
        });
    QVERIFY2(stored != transcript.end(), transcript.join('\n').constData());
    // mid(5) drops "STOR " and the leading '/' restores the path form the question uses.
    const QString temp = QStringLiteral("/") + QString::fromUtf8(stored->mid(5));
    // Both names, the server's reason, and what storing directly risks.
    QCOMPARE(boxes.texts(), QStringList{StringTable::Text(IDS_ASK_UPLOAD_DIRECTLY)
                                            .arg(QStringLiteral("/資料.bin"), temp,
                                                 QStringLiteral("550 Permission denied."))});
    QCOMPARE(dlg.ErrorText(), QString());
}

void TestTransferDlg::midTransferSnapshot_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("download") << true;
    QTest::newRow("upload") << false;
}

void TestTransferDlg::midTransferSnapshot()
{
    QFETCH(bool, download);
    // 16 MiB at about 2 MB/s keeps the transfer running for several seconds while the checks below
    // run.
    const QByteArray content = RandomBytes(16 * 1048576);
    const QString local = m_pLocal->filePath(QStringLiteral("資料.bin"));
    const QString remote = m_pRoot->filePath(QStringLiteral("資料.bin"));
    QVERIFY(writeFile(download ? remote : local, content));

    TransferRequest request = Request(download, "/資料.bin", local);
    request.dMaxRate = 2000.0; // about 2 MB/s
    CFTPTransferDlg dlg(request);
    QSignalSpy finished(&dlg, &QDialog::finished);
    dlg.open();
    // Speed and time left come after the first second.
    QTRY_VERIFY_WITH_TIMEOUT(!LabelText(dlg, IDC_TRANSFER_TIME_LEFT).isEmpty(), 10000);
    QTest::qWait(600); // the page half way across

    const QString title = dlg.windowTitle();
    // Mid-transfer the title shows a percentage below 100 between the same prefix and suffix as
    // the finished title.
    QVERIFY2(title.startsWith(QStringLiteral("已完成  ")) &&
                 title.endsWith(QStringLiteral("%  -  /資料.bin")),
             qPrintable(title));
    QVERIFY2(LabelText(dlg, IDC_TRANSFER_SPEED)
                 .contains(QRegularExpression(QStringLiteral("[KM]B/秒$"))),
             qPrintable(LabelText(dlg, IDC_TRANSFER_SPEED)));
    // The time-left label includes the total size; 16 * 1048576 bytes shows as 16.00 MB, so its MB
    // counts 1048576 bytes.
    QVERIFY2(LabelText(dlg, IDC_TRANSFER_TIME_LEFT).contains(QStringLiteral(" 16.00 MB 之 ")),
             qPrintable(LabelText(dlg, IDC_TRANSFER_TIME_LEFT)));
    QVERIFY(static_cast<CTransferAnimation*>(dlg.Control(IDC_TRANSFER_ANIMATION))->IsPlaying());
    // Pictures are saved only when this variable names a folder, which is created if needed.
    const QString dir = qEnvironmentVariable("COPPICE_SNAPSHOT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = download ? QStringLiteral("transfer-download.png")
                                      : QStringLiteral("transfer-upload.png");
        QVERIFY(dlg.grab().save(QDir(dir).filePath(name)));
    }
    // Rejecting stops the transfer; waiting for finished keeps the dialog alive until it has
    // ended.
    dlg.reject();
    QVERIFY(finished.wait(5000) || !finished.isEmpty());
}

QTEST_MAIN(TestTransferDlg)
#include "tst_transferdlg.moc"
