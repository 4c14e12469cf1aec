/*
 * Shows a running batch transfer and serves as the display the engine reports to from its worker
 * thread. SetStatus, ShowListing, ShowProgress and AskReplace do their work on the dialog's thread
 * through OnUiThread and block the worker until it is done. BatchDone only queues OnBatchDone.
 * Cancel, Escape and the close box all go through OnCancel, and the window closes once the batch
 * reports done. Destroying the dialog mid-batch goes through EndWorker, which cancels and waits in
 * a nested loop for BatchDone before the destructor joins the worker.
 */
#include "transfer/BatchTransferDlg.h"

#include "engine/ServerText.h"
#include "ftp/RemotePath.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "transfer/ReplaceQuestion.h"
#include "transfer/TransferAnimation.h"
#include "transfer/TransferControls.h"
#include "transfer/TransferText.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace {

// Marks the captions for translation under the dialog's context while the table keeps them as
// plain char strings; undefined right after the table.
#define TR(text) QT_TRANSLATE_NOOP("CBatchTransferDlg", text)
using K = ControlKind;

// Positions and sizes are in the template's dialog units; Skip starts disabled until progress
// names a file, and Cancel is the default button.
const DialogControl kControls[] = {
    {IDC_TRANSFER_ANIMATION, K::Custom, "", 16, 1, 217, 25, CS_NONE, "transferAnimation"},
    {IDC_TRANSFER_STATUS, K::Label, "", 7, 30, 237, 10, CS_NONE, "statusLabel"},
    {IDC_BATCH_CURRENT, K::Label, "", 7, 42, 237, 10, CS_NONE, "currentLabel"},
    {IDC_BATCH_FILES, K::Label, "", 7, 55, 237, 10, CS_NONE, "filesLabel"},
    {IDC_TRANSFER_PROGRESS, K::Custom, "", 7, 67, 237, 12, CS_NONE, "progressBar"},
    {IDC_STATIC, K::Label, TR("已複製："), 7, 86, 61, 9, CS_NONE, "bytesTitle"},
    {IDC_BATCH_BYTES, K::Label, "", 69, 86, 175, 9, CS_NONE, "bytesLabel"},
    {IDC_STATIC, K::Label, TR("預估剩餘時間："), 7, 99, 61, 9, CS_NONE, "timeLeftTitle"},
    {IDC_TRANSFER_TIME_LEFT, K::Label, "", 69, 99, 175, 9, CS_NONE, "timeLeftLabel"},
    {IDC_STATIC, K::Label, TR("傳遞速度："), 7, 112, 61, 9, CS_NONE, "speedTitle"},
    {IDC_TRANSFER_SPEED, K::Label, "", 69, 112, 175, 9, CS_NONE, "speedLabel"},
    {IDC_BATCH_SKIP, K::Button, TR("略過"), 141, 128, 50, 14, CS_DISABLED, "skipButton"},
    {IDCANCEL, K::DefaultButton, TR("取消"), 195, 128, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

// The whole batch's share done, 0 to 100; -1 while it cannot be told.
int Percent(const BatchProgress& progress)
{
    // For example 512 of 2048 bytes gives 25.
    if (progress.nBytesTotal > 0)
        return int(
            qBound(qint64(0), progress.nBytesDone * 100 / progress.nBytesTotal, qint64(100)));
    // Without a byte total, the files before the current one count: file 3 of 8 gives (3 - 1) *
    // 100 / 8 = 25, and file 0 is held at 0.
    if (progress.nBytesTotal == 0 && progress.nFiles > 0)
        return qBound(0, (progress.nFile - 1) * 100 / progress.nFiles, 100);
    // Reached for a negative byte total, or for no byte total and no file count.
    return -1;
}

} // namespace

CBatchTransferDlg::CBatchTransferDlg(const TransferBatch& batch, QWidget* parent)
    : CTemplateDialog(parent, TransferControls::Font()), m_engine(batch)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // This title is for downloads; OnInitDialog replaces it for an upload.
    Build({"CBatchTransferDlg", QT_TRANSLATE_NOOP("CBatchTransferDlg", "檔案下載"), 250, 149,
           kControls},
          TransferControls::Create);
    // The controls exist only after Build, so these lookups must follow it.
    m_stcStatus = Control<QLabel>(IDC_TRANSFER_STATUS);
    m_stcCurrent = Control<QLabel>(IDC_BATCH_CURRENT);
    m_stcFiles = Control<QLabel>(IDC_BATCH_FILES);
    m_stcBytes = Control<QLabel>(IDC_BATCH_BYTES);
    m_stcTimeLeft = Control<QLabel>(IDC_TRANSFER_TIME_LEFT);
    m_stcSpeed = Control<QLabel>(IDC_TRANSFER_SPEED);
    m_ctlProgress = Control<QProgressBar>(IDC_TRANSFER_PROGRESS);
    m_btnSkip = Control<QPushButton>(IDC_BATCH_SKIP);
    m_btnCancel = Control<QPushButton>(IDCANCEL);
    m_ctlAnimate = Control<CTransferAnimation>(IDC_TRANSFER_ANIMATION);
    for (QLabel* label :
         {m_stcStatus, m_stcCurrent, m_stcFiles, m_stcBytes, m_stcTimeLeft, m_stcSpeed})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Keeps Skip from becoming the default when focused, so Enter never skips a file.
    m_btnSkip->setAutoDefault(false);
    connect(m_btnSkip, &QPushButton::clicked, this, &CBatchTransferDlg::OnSkip);
}

CBatchTransferDlg::~CBatchTransferDlg()
{
    // Must come before Wait: the worker is first cancelled and its last report taken, then joined.
    EndWorker();
    m_engine.Wait();
}

void CBatchTransferDlg::EndWorker()
{
    // Nothing to wait for when the worker never started or has already reported its end.
    if (!m_bStarted || m_bWorkerEnded.load())
        return;
    // From here on BatchDone only stores the summary and quits this loop, and AskReplace answers
    // No without asking.
    m_bClosing.store(true);
    QEventLoop loop;
    m_pClosingLoop = &loop;
    CancelWorker();
    // BatchDone sets the flag before queuing its call, so a finish that lands after this check is
    // still delivered inside the loop and ends it.
    if (!m_bWorkerEnded.load())
        loop.exec();
    m_pClosingLoop = nullptr;
}

bool CBatchTransferDlg::StartWorker()
{
    return m_engine.Start(this);
}

void CBatchTransferDlg::CancelWorker()
{
    m_engine.Cancel();
}

void CBatchTransferDlg::SkipWorker()
{
    m_engine.SkipCurrent();
}

QString CBatchTransferDlg::FolderDisplay() const
{
    return ServerText::Decode(RemotePath::Folder(Batch().baRemoteDir));
}

void CBatchTransferDlg::OnInitDialog()
{
    CTemplateDialog::OnInitDialog();
    const bool bDownload = Batch().bDownload;
    if (!bDownload)
        setWindowTitle(StringTable::Text(IDS_UPLOAD_TITLE));
    m_ctlAnimate->SetDownload(bDownload);

    // A worker that fails to start ends the dialog as rejected, with a Thread error in the
    // summary.
    m_bStarted = StartWorker();
    if (!m_bStarted) {
        m_bFinished = true;
        m_summary.failure.eError = TransferError::Thread;
        // Deferred through the event loop rather than calling done during initialisation.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

void CBatchTransferDlg::reject()
{
    // While the batch runs, Escape cancels instead of closing; the dialog ends itself once the
    // batch reports done.
    if (m_bFinished)
        QDialog::reject();
    else
        OnCancel();
}

void CBatchTransferDlg::closeEvent(QCloseEvent* event)
{
    if (m_bFinished) {
        QDialog::closeEvent(event);
        return;
    }
    // The close box only cancels; the window stays until the worker reports done.
    event->ignore();
    OnCancel();
}

void CBatchTransferDlg::OnCancel()
{
    // Later status and progress updates check this flag, so the cancelling text set below stays.
    m_bCancelled = true;
    CancelWorker();
    m_btnCancel->setEnabled(false);
    m_btnSkip->setEnabled(false);
    m_stcStatus->setText(TransferText::StatusText(IDS_STATUS_CANCELLING, {}));
}

void CBatchTransferDlg::OnSkip()
{
    if (m_bFinished || m_bCancelled)
        return;
    SkipWorker();
    // Remembers which file was skipped so OnProgress keeps the button disabled until another file
    // is reported.
    m_nSkippedFile = m_nFile;
    m_btnSkip->setEnabled(false);
}

void CBatchTransferDlg::SetCurrent(const QString& strText)
{
    m_strCurrent = strText;
    m_stcCurrent->setToolTip(strText);
    m_stcCurrent->setText(
        m_stcCurrent->fontMetrics().elidedText(strText, Qt::ElideMiddle, m_stcCurrent->width()));
}

void CBatchTransferDlg::OnProgress(const BatchProgress& progress)
{
    if (!m_ctlAnimate->IsPlaying())
        m_ctlAnimate->Play();
    // While cancelling, the status and the skip button stay as OnCancel left them; otherwise,
    // after skipping file 4, further reports of file 4 keep Skip off and file 5 turns it back on.
    if (!m_bCancelled) {
        m_stcStatus->setText(
            StringTable::Text(Batch().bDownload ? IDS_STATUS_DOWNLOADING : IDS_STATUS_UPLOADING));
        // One press skips one file: the button comes back with the next.
        m_btnSkip->setEnabled(progress.nFile > 0 && progress.nFile != m_nSkippedFile);
    }
    m_nFile = progress.nFile;
    SetCurrent(progress.strCurrent);
    if (progress.nFiles > 0)
        m_stcFiles->setText(TransferText::BatchFileText(progress.nFile, progress.nFiles));
    m_stcBytes->setText(TransferText::BatchBytesText(progress.nBytesDone, progress.nBytesTotal));
    // A negative estimate blanks the label instead of leaving a stale one.
    m_stcTimeLeft->setText(
        progress.nSecondsLeft >= 0 ? TransferText::TimeText(progress.nSecondsLeft) : QString());
    // A zero speed leaves the last shown speed in place.
    if (progress.dBytesPerMs > 0.0)
        m_stcSpeed->setText(TransferText::SpeedText(progress.dBytesPerMs));
    const int nPercent = Percent(progress);
    // When the share cannot be told, the bar and the title keep their last values.
    if (nPercent >= 0) {
        m_ctlProgress->setValue(nPercent);
        setWindowTitle(
            StringTable::Text(IDS_PERCENT_CAPTION).arg(QString::number(nPercent), FolderDisplay()));
    }
}

void CBatchTransferDlg::OnBatchDone(const BatchSummary& summary)
{
    m_bFinished = true;
    m_ctlAnimate->Stop();
    m_summary = summary;
    // For example, a failure before the first file leaves all three counts at 0.
    const bool bNothingDealt = summary.nDone + summary.nSkipped + summary.nFailed == 0;
    // A cancelled batch takes the path below even when nothing was dealt with.
    if (summary.failure.Failed() && bNothingDealt && !summary.bCancelled && !m_bCancelled) {
        // Nothing was moved or passed over: the failure alone is the whole story.
        const QString text = TransferText::ErrorText(summary.failure);
        // An empty error text ends the dialog without a box.
        if (!text.isEmpty()) {
            QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), text,
                            QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("transferFailureBox"));
            box.exec();
        }
        done(QDialog::Rejected);
        return;
    }
    const bool bComplete = !summary.bCancelled && !summary.failure.Failed() &&
                           summary.nSkipped == 0 && summary.nFailed == 0;
    // Cancelled, stopped, or with skipped or failed files, the dialog ends Rejected and flags that
    // a summary is wanted.
    m_bWantsSummary = !bComplete;
    done(bComplete ? QDialog::Accepted : QDialog::Rejected);
}

template <class F> void CBatchTransferDlg::OnUiThread(F&& fn)
{
    // On the dialog's own thread a blocking queued call would wait on itself, so fn runs directly;
    // from the worker the call blocks until fn has run, which lets the lambdas below capture
    // locals by reference.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(fn), Qt::BlockingQueuedConnection);
}

void CBatchTransferDlg::SetStatus(TransferStatus eStatus, const QString& strText)
{
    const QString text = TransferText::StatusText(eStatus, strText);
    // The text is built on the calling thread; only the label write happens on the dialog's
    // thread.
    OnUiThread([this, &text] {
        if (!m_bCancelled)
            m_stcStatus->setText(text);
    });
}

void CBatchTransferDlg::ShowListing(int nFolders, int nFiles, const QString& strFolder)
{
    OnUiThread([&] {
        if (!m_ctlAnimate->IsPlaying())
            m_ctlAnimate->Play();
        if (!m_bCancelled)
            m_stcStatus->setText(TransferText::BatchListingText(nFolders, nFiles));
        SetCurrent(strFolder);
    });
}

void CBatchTransferDlg::ShowProgress(const BatchProgress& progress)
{
    OnUiThread([&] { OnProgress(progress); });
}

CBatchDisplay::Answer CBatchTransferDlg::AskReplace(const QString& strName, bool bLocal)
{
    // No is also the answer whenever the batch is closing, cancelled or finished.
    Answer eAnswer = Answer::No;
    // Still served while EndWorker waits, since its nested loop processes queued calls.
    OnUiThread([&] {
        // A batch on its way out keeps what exists, without asking.
        if (m_bClosing.load() || m_bCancelled || m_bFinished)
            return;
        // Local names are shown with the platform's separators, remote names as given.
        eAnswer = CReplaceQuestion::Ask(this, bLocal ? QDir::toNativeSeparators(strName) : strName);
    });
    return eAnswer;
}

void CBatchTransferDlg::BatchDone(const BatchSummary& summary)
{
    // Set before queuing, so EndWorker either sees it and skips its loop or receives the queued
    // call inside that loop.
    m_bWorkerEnded.store(true);
    // Queued, not waited for: the window may end and join the worker in it.
    QMetaObject::invokeMethod(
        this,
        [this, summary] {
            // While EndWorker waits, the summary is kept but neither a message box nor a result
            // follows.
            if (m_bClosing.load()) {
                m_summary = summary;
                // Null when EndWorker has already left its loop.
                if (m_pClosingLoop)
                    m_pClosingLoop->quit();
                return;
            }
            OnBatchDone(summary);
        },
        Qt::QueuedConnection);
}
