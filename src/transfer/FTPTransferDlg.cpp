/*
 * Runs one upload or download in a modal dialog while the engine's worker thread reports back
 * through the CTransferDisplay calls. Each of those calls but TransferDone goes through
 * OnUiThread, which blocks the worker until the window has set a label or answered a question, so
 * answers come back in a captured bool. TransferDone is queued instead, and its handler ends the
 * dialog with done(). If the worker still runs when the dialog is destroyed, the destructor raises
 * m_bClosing so that questions answer No. It then keeps an event loop running until the worker's
 * end arrives.
 */
#include "transfer/FTPTransferDlg.h"

#include "engine/ServerText.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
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

#define TR(text) QT_TRANSLATE_NOOP("CFTPTransferDlg", text)
using K = ControlKind;

// The ids with empty text are the ones the constructor fetches with Control<T>() and fills at run
// time; the IDC_STATIC rows are fixed titles.
const DialogControl kControls[] = {
    {IDC_TRANSFER_ANIMATION, K::Custom, "", 16, 1, 217, 25, CS_NONE, "transferAnimation"},
    {IDC_TRANSFER_STATUS, K::Label, "", 7, 48, 234, 11, CS_NONE, "statusLabel"},
    {IDC_TRANSFER_CAPTION, K::Label, "", 7, 60, 214, 23, CS_NONE, "captionLabel"},
    {IDC_TRANSFER_PROGRESS, K::Custom, "", 7, 90, 237, 12, CS_NONE, "progressBar"},
    {IDC_STATIC, K::Label, TR("預估剩餘時間："), 7, 110, 61, 9, CS_NONE, "timeLeftTitle"},
    {IDC_TRANSFER_TIME_LEFT, K::Label, "", 69, 110, 173, 8, CS_NONE, "timeLeftLabel"},
    {IDC_STATIC, K::Label, TR("傳遞速度："), 7, 125, 44, 10, CS_NONE, "speedTitle"},
    {IDC_TRANSFER_SPEED, K::Label, "", 69, 125, 123, 8, CS_NONE, "speedLabel"},
    {IDCANCEL, K::DefaultButton, TR("取消"), 195, 140, 50, 14, CS_NONE, "cancelButton"},
};

#undef TR

} // namespace

CFTPTransferDlg::CFTPTransferDlg(const TransferRequest& request, QWidget* parent)
    : CTemplateDialog(parent, TransferControls::Font()), m_engine(request)
{
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    Build(
        {"CFTPTransferDlg", QT_TRANSLATE_NOOP("CFTPTransferDlg", "檔案下載"), 250, 161, kControls},
        TransferControls::Create);
    // The pointers are taken once after Build, before OnInitDialog starts the worker whose calls
    // write through them.
    m_stcStatus = Control<QLabel>(IDC_TRANSFER_STATUS);
    m_stcSpeed = Control<QLabel>(IDC_TRANSFER_SPEED);
    m_stcTimeLeft = Control<QLabel>(IDC_TRANSFER_TIME_LEFT);
    m_ctlProgress = Control<QProgressBar>(IDC_TRANSFER_PROGRESS);
    m_stcCaption = Control<QLabel>(IDC_TRANSFER_CAPTION);
    m_ctlAnimate = Control<CTransferAnimation>(IDC_TRANSFER_ANIMATION);
    for (QLabel* label : {m_stcStatus, m_stcSpeed, m_stcTimeLeft, m_stcCaption})
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_stcCaption->setWordWrap(true);
}

CFTPTransferDlg::~CFTPTransferDlg()
{
    // With no started worker, or one that has already reported its end, only the Wait below is
    // left.
    if (m_bStarted && !m_bWorkerEnded.load()) {
        // Torn down while the worker runs: stop it, and keep answering its window calls
        // until it has ended, so that it never waits for a thread that waits for it.
        m_bClosing.store(true);
        // While this loop runs, the worker's blocking calls are still served on this thread;
        // without it a worker blocked in OnUiThread could never return, and Wait would never end.
        QEventLoop loop;
        m_pClosingLoop = &loop;
        // The loop pointer is set before Cancel, so the end the worker then queues finds the loop
        // and quits it.
        m_engine.Cancel();
        if (!m_bWorkerEnded.load())
            loop.exec();
        m_pClosingLoop = nullptr;
    }
    m_engine.Wait();
}

QString CFTPTransferDlg::RemoteDisplay() const
{
    const TransferRequest& request = Request();
    // The request's display text wins; without it the raw remote path bytes are decoded as server
    // text.
    return request.strRemoteDisplay.isEmpty() ? ServerText::Decode(request.baRemotePath)
                                              : request.strRemoteDisplay;
}

void CFTPTransferDlg::OnInitDialog()
{
    // The base setup runs first, and the engine starts only after every control is set, because
    // the worker may call the display at once.
    CTemplateDialog::OnInitDialog();
    const TransferRequest& request = Request();
    if (!request.bDownload)
        setWindowTitle(StringTable::Text(IDS_UPLOAD_TITLE));
    m_ctlAnimate->SetDownload(request.bDownload);
    m_ctlProgress->setRange(0, 100);
    m_stcCaption->setText(
        StringTable::Text(request.bDownload ? IDS_DOWNLOAD_CAPTION : IDS_UPLOAD_CAPTION)
            .arg(RemoteDisplay(), request.login.strHost));

    m_bStarted = m_engine.Start(this);
    if (!m_bStarted) {
        // Marked finished so that reject() and closeEvent() end the dialog plainly; done() is
        // queued with a zero timer so it runs from the event loop rather than inside this setup.
        m_bFinished = true;
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

void CFTPTransferDlg::reject()
{
    // Before the worker's end, a cancel only asks it to stop, and the dialog stays open until
    // OnTransferDone.
    if (m_bFinished)
        QDialog::reject();
    else
        OnCancel();
}

void CFTPTransferDlg::closeEvent(QCloseEvent* event)
{
    if (m_bFinished) {
        QDialog::closeEvent(event);
        return;
    }
    event->ignore();
    OnCancel();
}

void CFTPTransferDlg::OnCancel()
{
    m_engine.Cancel();
    // The button stays disabled from here on; the worker's end, not this press, closes the dialog.
    Control<QPushButton>(IDCANCEL)->setEnabled(false);
    m_stcStatus->setText(TransferText::StatusText(IDS_STATUS_CANCELLING, {}));
}

void CFTPTransferDlg::OnTransferDone(const TransferFailure& failure)
{
    m_bFinished = true;
    m_ctlAnimate->Stop();
    m_strError = TransferText::ErrorText(failure);
    // A cancelled transfer ends Rejected with no message; a failure shows its text first, if it
    // has any; anything else ends Accepted.
    if (m_engine.IsAborted()) {
        done(QDialog::Rejected);
        return;
    }
    if (failure.Failed()) {
        // A declined replacement has nothing to say.
        if (!m_strError.isEmpty()) {
            QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                            m_strError, QMessageBox::Ok, this);
            box.setObjectName(QStringLiteral("transferFailureBox"));
            box.exec();
        }
        done(QDialog::Rejected);
        return;
    }
    done(QDialog::Accepted);
}

bool CFTPTransferDlg::OnAskReplace(Replace eWhich)
{
    // Once the window is being torn down, the question is answered No without a box.
    if (m_bClosing.load())
        return false;
    const QString name = eWhich == Replace::LocalFile
                             ? QDir::toNativeSeparators(Request().strLocalPath)
                             : RemoteDisplay();
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
                    StringTable::Text(IDS_ASK_REPLACE).arg(name),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("replaceQuestionBox"));
    return box.exec() == QMessageBox::Yes;
}

bool CFTPTransferDlg::OnAskUploadDirectly(const QByteArray& baTempPath,
                                          const QString& strServerReply)
{
    if (m_bClosing.load())
        return false;
    // The temporary name is the target's and an ASCII tail: shown as the target is shown.
    const QByteArray& target = Request().baRemotePath;
    // For example, with a target of "/pub/f.bin" and a temporary path "/pub/f.bin.tmp", the tail
    // ".tmp" is decoded and appended to RemoteDisplay(); a temporary path that does not start with
    // the target is decoded whole.
    const QString temp = baTempPath.startsWith(target)
                             ? RemoteDisplay() + ServerText::Decode(baTempPath.mid(target.size()))
                             : ServerText::Decode(baTempPath);
    QMessageBox box(
        QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(),
        StringTable::Text(IDS_ASK_UPLOAD_DIRECTLY).arg(RemoteDisplay(), temp, strServerReply),
        QMessageBox::Yes | QMessageBox::No, this);
    box.setObjectName(QStringLiteral("uploadDirectlyQuestionBox"));
    box.setDefaultButton(QMessageBox::No); // keeping the target is the safe answer
    return box.exec() == QMessageBox::Yes;
}

template <class F> void CFTPTransferDlg::OnUiThread(F&& fn)
{
    // On the window's thread the call runs at once, since a blocking queued call to one's own
    // thread would never return; from the worker it waits until the lambda has run, which is why
    // callers may capture locals by reference.
    if (QThread::currentThread() == thread())
        fn();
    else
        QMetaObject::invokeMethod(this, std::forward<F>(fn), Qt::BlockingQueuedConnection);
}

void CFTPTransferDlg::SetStatus(TransferStatus eStatus, const QString& strText)
{
    const QString text = TransferText::StatusText(eStatus, strText);
    OnUiThread([this, &text] { m_stcStatus->setText(text); });
}

void CFTPTransferDlg::StartAnimation()
{
    OnUiThread([this] { m_ctlAnimate->Play(); });
}

void CFTPTransferDlg::ShowPercent(int nPercent)
{
    OnUiThread([this, nPercent] {
        m_ctlProgress->setValue(nPercent);
        setWindowTitle(
            StringTable::Text(IDS_PERCENT_CAPTION).arg(QString::number(nPercent), RemoteDisplay()));
    });
}

void CFTPTransferDlg::ShowSpeed(double dBytesPerMs)
{
    const QString text = TransferText::SpeedText(dBytesPerMs);
    OnUiThread([this, &text] { m_stcSpeed->setText(text); });
}

void CFTPTransferDlg::ShowTimeLeft(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize)
{
    const QString text = TransferText::TimeLeftText(nSeconds, nBytesDone, nTotalSize);
    OnUiThread([this, &text] { m_stcTimeLeft->setText(text); });
}

bool CFTPTransferDlg::AskReplace(Replace eWhich)
{
    bool bAnswer = false;
    // bAnswer is written by the lambda and read only after OnUiThread has returned from it.
    OnUiThread([this, eWhich, &bAnswer] { bAnswer = OnAskReplace(eWhich); });
    return bAnswer;
}

bool CFTPTransferDlg::AskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply)
{
    bool bAnswer = false;
    OnUiThread([&] { bAnswer = OnAskUploadDirectly(baTempPath, strServerReply); });
    return bAnswer;
}

void CFTPTransferDlg::TransferDone(const TransferFailure& failure)
{
    // Set before the end is queued, so the destructor can tell that the worker is done even before
    // the queued handler runs.
    m_bWorkerEnded.store(true);
    // Queued, not waited for: the window may end and join the worker in it.
    QMetaObject::invokeMethod(
        this,
        [this, failure] {
            // During teardown the handler only quits the destructor's loop, and it leaves the
            // widgets and done() alone.
            if (m_bClosing.load()) {
                if (m_pClosingLoop)
                    m_pClosingLoop->quit();
                return;
            }
            OnTransferDone(failure);
        },
        Qt::QueuedConnection);
}
