#pragma once

#include "controls/DialogTemplate.h"
#include "engine/TransferDisplay.h"
#include "engine/TransferEngine.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <atomic>

class QEventLoop;
class QLabel;
class QProgressBar;
class CTransferAnimation;

// The modal progress dialog that one upload or download runs in. The caller fills in the
// parameters and runs exec(): Accepted when the transfer completed, Rejected otherwise (a
// declined replacement, a local file problem, a failure, which the dialog shows itself, or a
// cancel). Cancel, Escape and the close box only ask the worker to stop; the dialog ends when
// the worker has reported its end.
class CFTPTransferDlg : public QDialog, public CTransferDisplay
{
    Q_OBJECT

public:
    explicit CFTPTransferDlg(QWidget* parent = nullptr);
    ~CFTPTransferDlg() override;

    QWidget* Control(int id) const { return m_template.Control(id); }

    // Transfer parameters: see CTransferEngine.
    bool m_bDownload = true;
    QString m_strHost;
    QByteArray m_strRemotePath;
    QString m_strRemoteDisplay; // the remote path as shown; empty: decoded from the bytes
    QString m_strLocalPath;
    QString m_strUserName;
    QString m_strPassword;
    quint16 m_nPort = 21;
    bool m_bBinary = true;
    bool m_bPromptReplace = true;
    bool m_bPassive = false;
    bool m_bPreconfigProxy = false;
    bool m_bNamedProxy = false;
    QString m_strProxy;
    double m_dMaxRate = 0.0;
    quint64 m_dwResumeOffset = 0;
    quint32 m_dwConnectTimeout = 150000;

    QString m_strError;       // the failure message of the ended transfer
    bool m_bFinished = false; // the worker has reported its end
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
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void OnCancel();
    void OnTransferDone(const TransferFailure& failure);
    bool OnAskReplace(Replace eWhich);
    bool OnAskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply);
    QString RemoteDisplay() const;
    template <class F> void OnUiThread(F&& fn);

    CDialogTemplate m_template;
    CTransferEngine m_engine;
    QLabel* m_stcStatus = nullptr;
    QLabel* m_stcSpeed = nullptr;
    QLabel* m_stcTimeLeft = nullptr;
    QProgressBar* m_ctlProgress = nullptr;
    QLabel* m_stcCaption = nullptr;
    CTransferAnimation* m_ctlAnimate = nullptr;
    bool m_bInitialised = false;
    bool m_bStarted = false;
    QEventLoop* m_pClosingLoop = nullptr;
    std::atomic<bool> m_bWorkerEnded{false};
    std::atomic<bool> m_bClosing{false};
};
