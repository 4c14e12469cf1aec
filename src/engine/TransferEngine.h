#pragma once

#include "engine/CurlSession.h"
#include "engine/LocalFile.h"
#include "engine/ProgressMeter.h"
#include "engine/TransferDisplay.h"
#include "engine/TransferRequest.h"
#include "ftp/FtpFileInfo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class CHostResolver;

// One upload or download on a worker thread of its own, over its own FTP connection (libcurl).
// The owner gives the request, calls Start() with a display, may call Cancel() at any time,
// and gets exactly one TransferDone() at the end. The sequence: local file, session,
// connection (name, socket, login), size, replace question, restart, data, end; a cancel is
// honoured at each step and, through libcurl, within it.
//
// An upload from the start goes to a temporary name beside the target (TempPath) and is renamed
// over the target only once the server has confirmed the whole file, so a cancel or a failure
// leaves the target as it was; the temporary file is then deleted where the server allows.
// When the server refuses the rename, the display is asked whether to store onto the target
// directly instead. A restarted upload continues the remote file in place.
class CTransferEngine
{
public:
    explicit CTransferEngine(const TransferRequest& request);
    // Cancels a transfer still running and waits for its worker.
    ~CTransferEngine();
    CTransferEngine(const CTransferEngine&) = delete;
    CTransferEngine& operator=(const CTransferEngine&) = delete;

    // What the worker carries out; it never changes, so any thread may read it.
    const TransferRequest& Request() const { return m_request; }

    // Starts the worker, once per engine; false when it cannot be created (then no
    // TransferDone comes).
    bool Start(CTransferDisplay* pDisplay);
    // From any thread. The worker stops at once and reports TransferDone(false).
    void Cancel();
    bool IsAborted() const { return m_bAbort.load(); }
    // Waits for the worker to end. Call it after TransferDone, or after Cancel().
    void Wait();

    // How the last run failed, if it did; set before TransferDone.
    TransferFailure Failure() const { return m_failure; }

    // A batch's use, all on the caller's own thread instead of a worker: requests one after
    // another over one connection, which stays open from one to the next.
    //
    // Connects and logs in with the request's account (nothing moves); None when it did, or
    // when the connection is already open.
    TransferFailure OpenSession(const TransferRequest& request, CTransferDisplay* pDisplay);
    // Runs one request over the open connection, connecting first when there is none. It
    // completed when the failure is None and IsAborted() is false.
    TransferFailure RunRequest(const TransferRequest& request, CTransferDisplay* pDisplay);
    // The entries of a remote folder, by MLSD while the server takes it, else LIST, read with
    // the client's listing parser; "." and ".." are left out. False with the reason.
    bool ListFolder(const QByteArray& baDir, std::vector<FtpFileInfo>& entries,
                    TransferFailure& failure);
    // Sends one command in the folder baDir; the server's reply code, 0 for none, with the
    // reply (or why none came) in strReply.
    int FolderCommand(const QByteArray& baDir, const QByteArray& baCommand, QString& strReply);
    // After a cancel that stopped one request only (a skip), lets the next run.
    void ResumeAfterCancel();
    void CloseSession();

    // The temporary name an upload to baRemotePath is stored under: the target's own bytes,
    // then ".coppice-", 16 hexadecimal digits of nRandom and ".part", in the same folder.
    static QByteArray TempPath(const QByteArray& baRemotePath, quint64 nRandom);

private:
    struct Outcome
    {
        enum Kind
        {
            Completed,
            Cancelled,
            Failed
        } eKind;
        TransferFailure failure;
    };
    using Step = std::optional<Outcome>; // nullopt: go on

    // How the rename of a finished temporary file over the target ended.
    enum class Rename
    {
        Done,
        Refused,      // the target is as it was
        Cancelled,    // the target is as it was, or whole new if the rename was under way
        TargetDeleted // the target was deleted to make room, but the rename still failed
    };

    void Run();
    Step OpenSession();
    Outcome Transfer();
    Step OpenLocal();
    Step Connect(CCurlSession& session);
    qint64 RemoteSize(CCurlSession& session, bool& bCancelled);
    Outcome Move(CCurlSession& session, qint64 nSize, const QByteArray& baRemotePath);
    // The URL of a path on the request's server.
    QByteArray Url(const QByteArray& baPath) const;
    bool SetCommonOptions(CCurlSession& session, QString& strError);
    Outcome Upload(CCurlSession& session, qint64 nSize, bool bTargetMayExist);
    Rename RenameOver(CCurlSession& session, const QByteArray& baTempName, bool bTargetMayExist);
    // Sends one command in the remote path's folder; the server's reply code, 0 for none.
    // m_strCommandText then holds the reply, or why none came. bCleanUp: it runs even after a
    // cancel, for a few seconds at most.
    int Command(CCurlSession& session, const QByteArray& baCommand, bool bCleanUp = false);
    int CommandIn(CCurlSession& session, const QByteArray& baDir, const QByteArray& baCommand,
                  bool bCleanUp);
    bool ReadListing(const QByteArray& baDir, bool bMlsd, QByteArray& listing,
                     CCurlSession::Result& result);
    void RemoveTemp(CCurlSession& session, const QByteArray& baTempName);

    static Outcome Fail(TransferError eError, const QString& strDetail);
    static Outcome Declined() { return Fail(TransferError::Declined, {}); }
    static Outcome Cancelled() { return {Outcome::Cancelled, {}}; }
    void Status(TransferStatus eStatus, const QString& strText = {});
    void SetWakeTargets(CCurlSession* pSession, CHostResolver* pResolver);
    void OnRemoteOpened();
    // Waits, unless cancelled, until nBytes are due at the rate limit since the data started.
    void Pace(qint64 nBytes);
    // Percentage, speed and time left for nBytes moved by this run.
    void UpdateProgress(qint64 nBytes);

    static size_t WriteCallback(char* pData, size_t nSize, size_t nCount, void* pUser);
    static size_t ReadCallback(char* pData, size_t nSize, size_t nCount, void* pUser);
    static int SeekCallback(void* pUser, curl_off_t nOffset, int nOrigin);
    static int ProgressCallback(void* pUser, curl_off_t nDlTotal, curl_off_t nDlNow,
                                curl_off_t nUlTotal, curl_off_t nUlNow);

    const TransferRequest m_request; // what Start() runs
    TransferRequest m_job;           // what runs now
    std::atomic<bool> m_bAbort{false};
    TransferFailure m_failure;
    std::thread m_worker;
    bool m_bStarted = false;
    CTransferDisplay* m_pDisplay = nullptr;

    std::mutex m_mutexWake; // guards the two pointers below against Cancel()
    std::condition_variable m_cvAbort;
    CCurlSession* m_pWakeSession = nullptr;
    CHostResolver* m_pWakeResolver = nullptr;

    std::unique_ptr<CCurlSession> m_pSession; // logged in
    bool m_bListByMlsd = true;                // until the server refuses MLSD
    QByteArray* m_pListing = nullptr;         // a listing being read
    bool m_bListingTooLong = false;

    // Worker state of one run.
    CLocalFile m_local;
    CProgressMeter m_meter;
    QElapsedTimer m_clock;
    qint64 m_nTotalSize = -1;
    qint64 m_nDataStartMs = 0;
    qint64 m_nPacedBytes = 0;
    bool m_bRemoteOpen = false;
    bool m_bMoving = false;     // the request that moves the file is running
    bool m_bCleaningUp = false; // a request that a cancel must not stop is running
    QString m_strCommandText;   // see Command()
    QString m_strRenameReply;   // why the rename failed: the server's reply, or libcurl's text
    bool m_bLocalFailed = false;
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> m_pResolveList{nullptr, curl_slist_free_all};
};
