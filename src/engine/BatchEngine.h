#pragma once

#include "engine/BatchDisplay.h"
#include "engine/TransferBatch.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class CTransferEngine;

// A batch of uploads or downloads on one worker thread, over one FTP connection (one libcurl
// handle, so one login and, over TLS, one session) from the first file to the last. First the
// folders are listed (remote ones with the client's own listing parser, local ones from the
// disk) into a queue of files; then the files move one by one, each with every rule of a
// single transfer: a download never destroys an existing local file unless it arrived whole,
// a replacing upload goes through a temporary name.
//
// A name that would leave its folder (".", "..", a separator, a drive, a control character)
// is never written or sent: it is noted as skipped and the batch goes on.
class CBatchEngine
{
public:
    explicit CBatchEngine(const TransferBatch& batch);
    // Cancels a batch still running and waits for its worker.
    ~CBatchEngine();
    CBatchEngine(const CBatchEngine&) = delete;
    CBatchEngine& operator=(const CBatchEngine&) = delete;

    const TransferBatch& Batch() const { return m_batch; }

    // Starts the worker, once; false when it cannot be created (then no BatchDone comes).
    bool Start(CBatchDisplay* pDisplay);
    // From any thread: the whole batch stops; the file being moved is cleaned up as a cancelled
    // single transfer is, and BatchDone reports bCancelled.
    void Cancel();
    // From any thread: the file being moved or asked about is dropped (noted as skipped) and
    // the batch goes on with the next.
    void SkipCurrent();
    bool IsCancelled() const { return m_bCancel.load(); }
    void Wait();

private:
    struct Private;

    void Run();

    const TransferBatch m_batch;
    std::atomic<bool> m_bCancel{false};
    std::mutex m_mutex; // guards the three below against Cancel() and SkipCurrent()
    bool m_bFileRunning = false;
    bool m_bSkip = false;
    std::thread m_worker;
    bool m_bStarted = false;
    CBatchDisplay* m_pDisplay = nullptr;
    std::unique_ptr<CTransferEngine> m_pFiles; // moves each file, on the worker
};
