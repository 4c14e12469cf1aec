/*
 * Runs transfer requests on one worker thread and reports to a CTransferDisplay. Start launches
 * Run, which performs one RunRequest, closes the session and makes the final TransferDone call;
 * RunRequest can also be called repeatedly, reusing the logged-in session that OpenSession keeps.
 * Transfer orders the steps: local file, session, size query, replace question, then Move or
 * Upload. Cancel may come from any thread: it sets the shared abort flag that each step checks and
 * wakes whichever session or resolver SetWakeTargets registered under m_mutexWake.
 */
#include "engine/TransferEngine.h"

#include "engine/CurlSession.h"
#include "engine/HostResolver.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <system_error>

CTransferEngine::CTransferEngine(const TransferRequest& request)
    : m_request(request), m_job(request)
{
    // Once per process, before any worker exists.
    static const CURLcode s_eGlobalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(s_eGlobalInit);
}

CTransferEngine::~CTransferEngine()
{
    // The worker must be stopped and joined before the members it uses go away.
    Cancel();
    Wait();
}

bool CTransferEngine::Start(CTransferDisplay* pDisplay)
{
    if (m_bStarted || !pDisplay)
        return false;
    // Set before the thread is made, so a failed Start is not retried.
    m_bStarted = true;
    m_pDisplay = pDisplay;
    try {
        m_worker = std::thread(&CTransferEngine::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void CTransferEngine::Cancel()
{
    m_bAbort.store(true);
    // Holding the lock keeps the registered session and resolver from being unregistered while
    // they are woken.
    std::lock_guard lock(m_mutexWake);
    m_cvAbort.notify_all();
    if (m_pWakeSession)
        m_pWakeSession->Wake();
    if (m_pWakeResolver)
        m_pWakeResolver->Cancel();
}

void CTransferEngine::Wait()
{
    // A join from the worker's own thread is skipped, since a thread cannot join itself.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CTransferEngine::SetWakeTargets(CCurlSession* pSession, CHostResolver* pResolver)
{
    std::lock_guard lock(m_mutexWake);
    m_pWakeSession = pSession;
    m_pWakeResolver = pResolver;
}

CTransferEngine::Outcome CTransferEngine::Fail(TransferError eError, const QString& strDetail)
{
    TransferFailure failure;
    failure.eError = eError;
    failure.strDetail = strDetail;
    return {Outcome::Failed, failure};
}

void CTransferEngine::Status(TransferStatus eStatus, const QString& strText)
{
    m_pDisplay->SetStatus(eStatus, strText);
}

void CTransferEngine::Run()
{
    const TransferFailure failure = RunRequest(m_request, m_pDisplay);
    CloseSession();
    m_pDisplay->TransferDone(failure);
}

TransferFailure CTransferEngine::RunRequest(const TransferRequest& request,
                                            CTransferDisplay* pDisplay)
{
    m_job = request;
    m_pDisplay = pDisplay;
    m_clock.start();
    m_nTotalSize = -1;
    m_bRemoteOpen = false;
    m_bLocalFailed = false;
    Outcome outcome = Transfer();
    // An abort that arrives after the last byte still counts as a cancel, so the download is not
    // committed.
    if (outcome.eKind == Outcome::Completed && m_bAbort.load())
        outcome = Cancelled();
    if (outcome.eKind == Outcome::Completed && m_job.bDownload && !m_local.Commit())
        outcome = Fail(TransferError::LocalData, m_local.ErrorText());
    // After a successful Commit nothing is left open; otherwise this drops a fresh download's new
    // file or temporary file.
    m_local.Discard();
    m_failure = outcome.failure;
    return m_failure;
}

void CTransferEngine::ResumeAfterCancel()
{
    m_bAbort.store(false);
}

void CTransferEngine::CloseSession()
{
    // Unregistered first, so Cancel never wakes a session that is being destroyed.
    SetWakeTargets(nullptr, nullptr);
    m_pSession.reset();
    m_pResolveList.reset();
}

CTransferEngine::Step CTransferEngine::OpenSession()
{
    // A session kept from an earlier request is reused as it is.
    if (m_pSession)
        return m_bAbort.load() ? Step(Cancelled()) : std::nullopt;
    auto pSession = std::make_unique<CCurlSession>(m_bAbort);
    QString strError;
    if (!pSession->Open(strError))
        return Fail(TransferError::Session, strError);
    SetWakeTargets(pSession.get(), nullptr);
    // Kept only once logged in: a later request then connects afresh.
    auto unsetWake = qScopeGuard([this] { SetWakeTargets(nullptr, nullptr); });
    if (m_bAbort.load())
        return Cancelled();
    if (!SetCommonOptions(*pSession, strError))
        return Fail(TransferError::Session, strError);
    if (m_bAbort.load())
        return Cancelled();
    if (Step step = Connect(*pSession))
        return *step;
    if (m_bAbort.load())
        return Cancelled();
    unsetWake.dismiss();
    m_pSession = std::move(pSession);
    return std::nullopt;
}

TransferFailure CTransferEngine::OpenSession(const TransferRequest& request,
                                             CTransferDisplay* pDisplay)
{
    m_job = request;
    m_pDisplay = pDisplay;
    const Step step = OpenSession();
    // An empty step means the session is open, and a default TransferFailure is returned.
    return step ? step->failure : TransferFailure();
}

CTransferEngine::Outcome CTransferEngine::Transfer()
{
    // The local side first: nothing goes on the wire for a file that cannot be used or kept.
    if (Step step = OpenLocal())
        return *step;
    if (Step step = OpenSession())
        return *step;
    CCurlSession& session = *m_pSession;

    m_pDisplay->StartAnimation();
    Status(TransferStatus::FileInfo);
    bool bCancelled = false;
    // An upload's size is its local file's; a download uses the size known from the listing when
    // there is one, and otherwise asks the server.
    qint64 nSize = m_local.Size();
    if (m_job.bDownload)
        nSize = m_job.nKnownSize >= 0 ? m_job.nKnownSize : RemoteSize(session, bCancelled);
    if (bCancelled || m_bAbort.load())
        return Cancelled();

    bool bTargetMayExist = m_job.eTarget != TransferRequest::Target::Absent;
    if (!m_job.bDownload && m_job.bPromptReplace &&
        m_job.eTarget == TransferRequest::Target::Unknown) {
        // Only a remote size of zero or more counts as an existing target.
        bTargetMayExist = RemoteSize(session, bCancelled) >= 0;
        if (bCancelled || m_bAbort.load())
            return Cancelled();
        if (bTargetMayExist && !m_pDisplay->AskReplace(CTransferDisplay::Replace::RemoteFile))
            return Declined();
    }
    if (m_bAbort.load())
        return Cancelled();
    return m_job.bDownload ? Move(session, nSize, m_job.baRemotePath)
                           : Upload(session, nSize, bTargetMayExist);
}

CTransferEngine::Step CTransferEngine::OpenLocal()
{
    if (!m_job.bDownload) {
        if (m_local.OpenForUpload(m_job.strLocalPath) != CLocalFile::OpenError::None)
            return Fail(TransferError::OpenUpload, m_local.ErrorText());
        return std::nullopt;
    }
    if (m_job.bPromptReplace && QFileInfo::exists(m_job.strLocalPath) &&
        !m_pDisplay->AskReplace(CTransferDisplay::Replace::LocalFile))
        return Declined();
    switch (m_local.OpenForDownload(m_job.strLocalPath, qint64(m_job.nResumeOffset))) {
    case CLocalFile::OpenError::Open:
        return Fail(TransferError::OpenDownload, m_local.ErrorText());
    case CLocalFile::OpenError::Seek:
        return Fail(TransferError::Seek, m_local.ErrorText());
    case CLocalFile::OpenError::None:
        break;
    }
    return std::nullopt;
}
