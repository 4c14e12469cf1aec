#pragma once

#include "controls/TemplateDialog.h"
#include "engine/BatchDisplay.h"
#include "engine/BatchEngine.h"
#include "engine/TransferBatch.h"

#include <QString>

#include <atomic>

class QEventLoop;
class QLabel;
class QProgressBar;
class QPushButton;
class CTransferAnimation;

// The modal progress dialog a batch of uploads or downloads runs in, over one connection. It
// takes the batch and runs it from exec(): the status line, the folders being listed, the
// current file, "檔案 N / M", the bytes moved of the whole, a progress bar of the whole batch,
// the time left and the speed. "略過" drops the current file and the batch goes on; "取消",
// Escape and the close box stop the whole batch. The dialog ends only when the worker has
// reported the batch's end: Accepted when every file was moved, Rejected otherwise.
//
// A batch that could not start or go on before any entry was dealt with (no connection, no
// login) shows its failure as the single transfer does; every other outcome but a plain success
// is left to the summary (Summary(), WantsSummary()).
class CBatchTransferDlg : public CTemplateDialog, public CBatchDisplay
{
    Q_OBJECT

public:
    explicit CBatchTransferDlg(const TransferBatch& batch, QWidget* parent = nullptr);
    ~CBatchTransferDlg() override;

    const TransferBatch& Batch() const { return m_engine.Batch(); }
    // Valid once IsFinished().
    const BatchSummary& Summary() const { return m_summary; }
    bool IsFinished() const { return m_bFinished; }
    // The batch ended in a way the summary tells: cancelled, or with entries skipped or failed.
    bool WantsSummary() const { return m_bWantsSummary; }
    // The full text of the current file line (the label may show it elided).
    QString CurrentText() const { return m_strCurrent; }

    // CBatchDisplay, called by the worker; each waits until the window has done it.
    void SetStatus(TransferStatus eStatus, const QString& strText) override;
    void ShowListing(int nFolders, int nFiles, const QString& strFolder) override;
    void ShowProgress(const BatchProgress& progress) override;
    Answer AskReplace(const QString& strName, bool bLocal) override;
    void BatchDone(const BatchSummary& summary) override;

public Q_SLOTS:
    // The cancel command: Cancel button, Escape.
    void reject() override;

protected:
    void OnInitDialog() override;
    void closeEvent(QCloseEvent* event) override;

    // Where the dialog starts, stops and skips in the worker: the engine's. A test stands in
    // for the engine here and calls the display as the engine does; one that does must call
    // EndWorker() in its own destructor, before its worker goes.
    virtual bool StartWorker();
    virtual void CancelWorker();
    virtual void SkipWorker();
    // Stops a worker still running and keeps answering its calls until it has reported its
    // end, so that it never waits for a thread that waits for it.
    void EndWorker();

private:
    void OnCancel();
    void OnSkip();
    void OnBatchDone(const BatchSummary& summary);
    void OnProgress(const BatchProgress& progress);
    void SetCurrent(const QString& strText);
    QString FolderDisplay() const;
    template <class F> void OnUiThread(F&& fn);

    CBatchEngine m_engine;
    QLabel* m_stcStatus = nullptr;
    QLabel* m_stcCurrent = nullptr;
    QLabel* m_stcFiles = nullptr;
    QLabel* m_stcBytes = nullptr;
    QLabel* m_stcTimeLeft = nullptr;
    QLabel* m_stcSpeed = nullptr;
    QProgressBar* m_ctlProgress = nullptr;
    QPushButton* m_btnSkip = nullptr;
    QPushButton* m_btnCancel = nullptr;
    CTransferAnimation* m_ctlAnimate = nullptr;
    QString m_strCurrent;
    int m_nFile = 0;        // the file being moved, as last shown
    int m_nSkippedFile = 0; // the file the last press of "略過" was for
    BatchSummary m_summary;
    bool m_bFinished = false;
    bool m_bStarted = false;
    bool m_bCancelled = false;
    bool m_bWantsSummary = false;
    QEventLoop* m_pClosingLoop = nullptr;
    std::atomic<bool> m_bWorkerEnded{false};
    std::atomic<bool> m_bClosing{false};
};
