#include "engine/TransferEngine.h"

#include "engine/CurlSession.h"
#include "engine/HostResolver.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <system_error>

CTransferEngine::CTransferEngine(const TransferRequest& request) : m_request(request)
{
    // Once per process, before any worker exists.
    static const CURLcode s_eGlobalInit = curl_global_init(CURL_GLOBAL_DEFAULT);
    Q_UNUSED(s_eGlobalInit);
}

CTransferEngine::~CTransferEngine()
{
    Cancel();
    Wait();
}

bool CTransferEngine::Start(CTransferDisplay* pDisplay)
{
    if (m_bStarted || !pDisplay)
        return false;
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
    std::lock_guard lock(m_mutexWake);
    m_cvAbort.notify_all();
    if (m_pSession)
        m_pSession->Wake();
    if (m_pResolver)
        m_pResolver->Cancel();
}

void CTransferEngine::Wait()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void CTransferEngine::SetWakeTargets(CCurlSession* pSession, CHostResolver* pResolver)
{
    std::lock_guard lock(m_mutexWake);
    m_pSession = pSession;
    m_pResolver = pResolver;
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
    m_clock.start();
    m_nTotalSize = -1;
    m_bRemoteOpen = false;
    m_bLocalFailed = false;
    Outcome outcome = Transfer();
    m_pResolveList.reset();
    if (outcome.eKind == Outcome::Completed && m_bAbort.load())
        outcome = Cancelled();
    if (outcome.eKind == Outcome::Completed && m_request.bDownload && !m_local.Commit())
        outcome = Fail(TransferError::LocalData, m_local.ErrorText());
    m_local.Discard();
    m_failure = outcome.failure;
    m_pDisplay->TransferDone(m_failure);
}

CTransferEngine::Outcome CTransferEngine::Transfer()
{
    // The local side first: nothing goes on the wire for a file that cannot be used or kept.
    if (Step step = OpenLocal())
        return *step;

    CCurlSession session(m_bAbort);
    QString strError;
    if (!session.Open(strError))
        return Fail(TransferError::Session, strError);
    SetWakeTargets(&session, nullptr);
    const auto unsetWake = qScopeGuard([this] { SetWakeTargets(nullptr, nullptr); });
    if (m_bAbort.load())
        return Cancelled();
    if (!SetCommonOptions(session, strError))
        return Fail(TransferError::Session, strError);
    if (m_bAbort.load())
        return Cancelled();

    if (Step step = Connect(session))
        return *step;
    if (m_bAbort.load())
        return Cancelled();

    m_pDisplay->StartAnimation();
    Status(TransferStatus::FileInfo);
    bool bCancelled = false;
    const qint64 nSize = m_request.bDownload ? RemoteSize(session, bCancelled) : m_local.Size();
    if (bCancelled || m_bAbort.load())
        return Cancelled();

    bool bTargetMayExist = true; // unless the size request says otherwise
    if (!m_request.bDownload && m_request.bPromptReplace) {
        bTargetMayExist = RemoteSize(session, bCancelled) >= 0;
        if (bCancelled || m_bAbort.load())
            return Cancelled();
        if (bTargetMayExist && !m_pDisplay->AskReplace(CTransferDisplay::Replace::RemoteFile))
            return Declined();
    }
    if (m_bAbort.load())
        return Cancelled();
    return m_request.bDownload ? Move(session, nSize, m_request.baRemotePath)
                               : Upload(session, nSize, bTargetMayExist);
}

CTransferEngine::Step CTransferEngine::OpenLocal()
{
    if (!m_request.bDownload) {
        if (m_local.OpenForUpload(m_request.strLocalPath) != CLocalFile::OpenError::None)
            return Fail(TransferError::OpenUpload, m_local.ErrorText());
        return std::nullopt;
    }
    if (m_request.bPromptReplace && QFileInfo::exists(m_request.strLocalPath) &&
        !m_pDisplay->AskReplace(CTransferDisplay::Replace::LocalFile))
        return Declined();
    switch (m_local.OpenForDownload(m_request.strLocalPath, qint64(m_request.nResumeOffset))) {
    case CLocalFile::OpenError::Open:
        return Fail(TransferError::OpenDownload, m_local.ErrorText());
    case CLocalFile::OpenError::Seek:
        return Fail(TransferError::Seek, m_local.ErrorText());
    case CLocalFile::OpenError::None:
        break;
    }
    return std::nullopt;
}
