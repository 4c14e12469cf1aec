#pragma once

#include "controls/TemplateDialog.h"
#include "engine/TransferDisplay.h"
#include "engine/TransferEngine.h"
#include "engine/TransferRequest.h"

#include <QByteArray>
#include <QString>

#include <atomic>

class QEventLoop;
class QLabel;
class QProgressBar;
class CTransferAnimation;

// The modal progress dialog that one upload or download runs in. It takes the request and runs
// it from exec(): Accepted when the transfer completed, Rejected otherwise (a declined
// replacement, a local file problem, a failure, which the dialog shows itself, or a cancel).
// Cancel, Escape and the close box only ask the worker to stop; the dialog ends when the worker
// has reported its end.
class CFTPTransferDlg : public CTemplateDialog, public CTransferDisplay
{
    Q_OBJECT

public:
    explicit CFTPTransferDlg(const TransferRequest& request, QWidget* parent = nullptr);
    ~CFTPTransferDlg() override;

    const TransferRequest& Request() const { return m_engine.Request(); }

    // The failure message of the ended transfer; empty when there is none to show.
    QString ErrorText() const { return m_strError; }
    // The worker has reported its end.
    bool IsFinished() const { return m_bFinished; }
    bool IsAborted() const { return m_engine.IsAborted(); }

    // CTransferDisplay, called by the worker; each waits until the window has done it.
    void SetStatus(TransferStatus eStatus, const QString& strText) override;
    void StartAnimation() override;
    void ShowPercent(int nPercent) override;
    void ShowSpeed(double dBytesPerMs) override;
    void ShowTimeLeft(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize) override;
    bool AskReplace(Replace eWhich) override;
    bool AskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply) override;
    void TransferDone(const TransferFailure& failure) override;

public Q_SLOTS:
    // The cancel command: Cancel button, Escape.
    void reject() override;

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnCancel();
    void OnTransferDone(const TransferFailure& failure);
    bool OnAskReplace(Replace eWhich);
    bool OnAskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply);
    QString RemoteDisplay() const;
    template <class F> void OnUiThread(F&& fn);

    CTransferEngine m_engine;
    QLabel* m_stcStatus = nullptr;
    QLabel* m_stcSpeed = nullptr;
    QLabel* m_stcTimeLeft = nullptr;
    QProgressBar* m_ctlProgress = nullptr;
    QLabel* m_stcCaption = nullptr;
    CTransferAnimation* m_ctlAnimate = nullptr;
    QString m_strError;
    bool m_bFinished = false;
    bool m_bStarted = false;
    QEventLoop* m_pClosingLoop = nullptr;
    std::atomic<bool> m_bWorkerEnded{false};
    std::atomic<bool> m_bClosing{false};
};
