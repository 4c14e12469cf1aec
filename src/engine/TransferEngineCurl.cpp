// The libcurl side of CTransferEngine: options, the connection, the size request, the data
// request and the callbacks that feed the local file and the display.
#include "engine/CurlSession.h"
#include "engine/FtpUrl.h"
#include "engine/HostResolver.h"
#include "engine/TransferEngine.h"
#include "ftp/FtpText.h"

#include <QHostAddress>

#include <chrono>
#include <cstdio>

namespace {

// libcurl's blocks; larger than its default for loopback and LAN throughput.
constexpr long kBufferSize = 256 * 1024;

// Whether libcurl will find a proxy for FTP in the environment.
bool EnvironmentNamesProxy()
{
    for (const char* name : {"ftp_proxy", "FTP_PROXY", "all_proxy", "ALL_PROXY"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace

QByteArray CTransferEngine::Url(const QByteArray& baPath) const
{
    return FtpUrl::Build(m_request.login.strHost, m_request.login.nPort, baPath);
}

bool CTransferEngine::SetCommonOptions(CCurlSession& session, QString& strError)
{
    CURL* pEasy = session.Easy();
    CURLcode eCode = CURLE_OK;
    const auto set = [&](CURLoption eOption, auto value) {
        if (eCode == CURLE_OK)
            eCode = curl_easy_setopt(pEasy, eOption, value);
    };
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "ftp");
    set(CURLOPT_FTP_SKIP_PASV_IP, 1L);
    set(CURLOPT_PATH_AS_IS, 1L); // names are the server's bytes: no "." or ".." folding
    const TransferLogin& login = m_request.login;
    if (!login.strUserName.isEmpty()) {
        // Never in the URL, where they would be logged and could change its meaning.
        set(CURLOPT_USERNAME, login.strUserName.toUtf8().constData());
        set(CURLOPT_PASSWORD, login.strPassword.toUtf8().constData());
    }
    if (login.eSecurity != FtpSecurity::Plain) {
        // AUTH TLS before the login, PROT P for the data; libcurl's data connections resume
        // the control connection's session.
        set(CURLOPT_USE_SSL, login.eSecurity == FtpSecurity::RequireTls ? long(CURLUSESSL_ALL)
                                                                        : long(CURLUSESSL_TRY));
        set(CURLOPT_FTPSSLAUTH, long(CURLFTPAUTH_TLS));
        set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        if (!login.baPinnedKey.isEmpty()) {
            // The user vouched for this certificate, not an authority: its key is what counts,
            // and any other key is refused during the handshake, before the login.
            set(CURLOPT_SSL_VERIFYPEER, 0L);
            set(CURLOPT_SSL_VERIFYHOST, 0L);
            set(CURLOPT_PINNEDPUBLICKEY, login.baPinnedKey.constData());
        }
    }
    // A server can't connect back through a proxy's tunnel: through one, data goes passive.
    const TransferProxy& proxy = m_request.proxy;
    const bool bProxy =
        proxy.eKind == TransferProxy::Kind::Named ||
        (proxy.eKind == TransferProxy::Kind::Environment && EnvironmentNamesProxy());
    // libcurl 7.88 starts no TLS on a data connection it accepted: the server's handshake
    // then waits for ever. Over TLS the data goes passive.
    const bool bTls = login.eSecurity != FtpSecurity::Plain;
    set(CURLOPT_FTPPORT, login.bPassive || bProxy || bTls ? nullptr : "-");
    switch (proxy.eKind) {
    case TransferProxy::Kind::Environment:
        break; // libcurl reads the proxy environment variables by itself
    case TransferProxy::Kind::Named:
        set(CURLOPT_PROXY, proxy.strAddress.toUtf8().constData());
        break;
    case TransferProxy::Kind::Direct:
        set(CURLOPT_NOPROXY, "*");
        break;
    }
    // Through an HTTP proxy the FTP session runs in a tunnel (the proxy must allow CONNECT to
    // the server's ports). Otherwise libcurl would send the proxy a request whose URL holds
    // the account and password, and read its HTTP answer as the file.
    set(CURLOPT_HTTPPROXYTUNNEL, 1L);
    set(CURLOPT_BUFFERSIZE, kBufferSize);
    set(CURLOPT_UPLOAD_BUFFERSIZE, kBufferSize);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &CTransferEngine::ProgressCallback);
    set(CURLOPT_XFERINFODATA, this);
    set(CURLOPT_WRITEFUNCTION, &CTransferEngine::WriteCallback);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_READFUNCTION, &CTransferEngine::ReadCallback);
    set(CURLOPT_READDATA, this);
    set(CURLOPT_SEEKFUNCTION, &CTransferEngine::SeekCallback);
    set(CURLOPT_SEEKDATA, this);
    if (eCode != CURLE_OK) {
        strError = CCurlSession::CurlText(eCode);
        return false;
    }
    return true;
}

CTransferEngine::Step CTransferEngine::Connect(CCurlSession& session)
{
    using namespace std::chrono;
    const TransferLogin& login = m_request.login;
    const auto deadline = CCurlSession::Clock::now() + milliseconds(m_request.nConnectTimeoutMs);
    // libcurl sends them as they are: a line end would start a command of its own.
    if (!FtpText::IsSendableCommand(login.strUserName.toUtf8()) ||
        !FtpText::IsSendableCommand(login.strPassword.toUtf8()))
        return Fail(TransferError::Connect,
                    CCurlSession::CurlText(CURLE_LOGIN_DENIED,
                                           "account name or password holds a line end"));
    const QByteArray urlHost = FtpUrl::UrlHost(login.strHost);
    if (urlHost.isEmpty())
        return Fail(TransferError::Connect, CCurlSession::CurlText(CURLE_URL_MALFORMAT));
    QString host = login.strHost.trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);

    Status(TransferStatus::Resolving, host);
    CHostResolver resolver;
    if (!resolver.Start(host))
        return Fail(TransferError::Thread, CCurlSession::CurlText(CURLE_FAILED_INIT));
    SetWakeTargets(&session, &resolver);
    if (m_bAbort.load())
        resolver.Cancel();
    const CHostResolver::Wait eWait = resolver.WaitUntil(deadline);
    SetWakeTargets(&session, nullptr);
    switch (eWait) {
    case CHostResolver::Wait::Cancelled:
        return Cancelled();
    case CHostResolver::Wait::TimedOut:
        return Fail(TransferError::Connect, CCurlSession::CurlText(CURLE_OPERATION_TIMEDOUT));
    case CHostResolver::Wait::Failed:
        // A proxy may know names that this machine cannot look up.
        if (m_request.proxy.eKind == TransferProxy::Kind::Direct) {
            const QByteArray text = "Could not resolve host: " + urlHost;
            return Fail(TransferError::Connect,
                        CCurlSession::CurlText(CURLE_COULDNT_RESOLVE_HOST, text.constData()));
        }
        break;
    case CHostResolver::Wait::Resolved: {
        const QList<QHostAddress> addresses = resolver.Addresses();
        Status(TransferStatus::Resolved, addresses.first().toString());
        if (QHostAddress(host).isNull()) {
            // libcurl connects to the addresses found here instead of looking the name up again.
            QByteArray entry = urlHost + ':' + QByteArray::number(login.nPort) + ':';
            for (qsizetype i = 0; i < addresses.size(); ++i) {
                const QByteArray text = addresses[i].toString().toLatin1();
                entry += (i ? "," : "") + (addresses[i].protocol() == QAbstractSocket::IPv6Protocol
                                               ? '[' + text + ']'
                                               : text);
            }
            m_pResolveList.reset(curl_slist_append(nullptr, entry.constData()));
            curl_easy_setopt(session.Easy(), CURLOPT_RESOLVE, m_pResolveList.get());
        }
        break;
    }
    }

    CURL* pEasy = session.Easy();
    const auto left = duration_cast<milliseconds>(deadline - CCurlSession::Clock::now());
    curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS, long(std::max<qint64>(1, left.count())));
    curl_easy_setopt(pEasy, CURLOPT_URL, Url({}).constData());
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 1L);
    session.m_fnConnecting = [this](const QString& address) {
        Status(TransferStatus::Connecting, address);
    };
    const CCurlSession::Result result = session.Perform(deadline);
    session.m_fnConnecting = nullptr;
    curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS, long(m_request.nConnectTimeoutMs));
    if (result.bCancelled)
        return Cancelled();
    if (result.eCode != CURLE_OK)
        return Fail(TransferError::Connect, session.FailureDetail(result));
    char* szAddress = nullptr;
    curl_easy_getinfo(pEasy, CURLINFO_PRIMARY_IP, &szAddress);
    Status(TransferStatus::Connected, QString::fromLatin1(szAddress ? szAddress : ""));
    return std::nullopt;
}

qint64 CTransferEngine::RemoteSize(CCurlSession& session, bool& bCancelled)
{
    CURL* pEasy = session.Easy();
    curl_easy_setopt(pEasy, CURLOPT_URL, Url(m_request.baRemotePath).constData());
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(pEasy, CURLOPT_UPLOAD, 0L);
    // Sizes in bytes; some servers refuse SIZE in ASCII mode.
    curl_easy_setopt(pEasy, CURLOPT_TRANSFERTEXT, 0L);
    curl_easy_setopt(pEasy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
    const CCurlSession::Result result = session.Perform();
    bCancelled = result.bCancelled;
    curl_off_t nSize = -1;
    if (result.eCode != CURLE_OK ||
        curl_easy_getinfo(pEasy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &nSize) != CURLE_OK)
        return -1;
    return nSize < 0 ? -1 : qint64(nSize);
}

CTransferEngine::Outcome CTransferEngine::Move(CCurlSession& session, qint64 nSize,
                                               const QByteArray& baRemotePath)
{
    m_nTotalSize = nSize;
    CURL* pEasy = session.Easy();
    curl_easy_setopt(pEasy, CURLOPT_URL, Url(baRemotePath).constData());
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(pEasy, CURLOPT_UPLOAD, m_request.bDownload ? 0L : 1L);
    curl_easy_setopt(pEasy, CURLOPT_TRANSFERTEXT, m_request.bBinary ? 0L : 1L);
    curl_easy_setopt(pEasy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(m_request.nResumeOffset));
    if (!m_request.bDownload)
        curl_easy_setopt(pEasy, CURLOPT_INFILESIZE_LARGE, curl_off_t(nSize));
    if (m_request.dMaxRate > 0.0) {
        const auto nPerSecond = std::max<curl_off_t>(1, curl_off_t(m_request.dMaxRate * 1000.0));
        curl_easy_setopt(pEasy, CURLOPT_MAX_RECV_SPEED_LARGE, nPerSecond);
        curl_easy_setopt(pEasy, CURLOPT_MAX_SEND_SPEED_LARGE, nPerSecond);
    }
    session.m_fnRemoteOpened = [this] { OnRemoteOpened(); };
    m_bMoving = true;
    const CCurlSession::Result result = session.Perform();
    m_bMoving = false;
    session.m_fnRemoteOpened = nullptr;

    if (result.bCancelled || m_bAbort.load())
        return Cancelled();
    if (result.eCode == CURLE_OK)
        return {Outcome::Completed, {}};
    if (m_bLocalFailed)
        return Fail(TransferError::LocalData, m_local.ErrorText());
    if (!session.RefusedDataPeer().isEmpty()) {
        Outcome outcome = Fail(TransferError::DataPeer, session.RefusedDataPeer());
        outcome.failure.strServerAddress = session.ControlPeer();
        return outcome;
    }
    if (result.eCode == CURLE_FTP_COULDNT_USE_REST)
        return Fail(TransferError::RestartRefused, session.LastReplyText());
    if (result.eCode == CURLE_BAD_DOWNLOAD_RESUME)
        return Fail(TransferError::RestartFailed, result.strCurlText);
    if (!m_bRemoteOpen)
        return Fail(TransferError::OpenRemote, session.FailureDetail(result));
    return Fail(m_request.bDownload ? TransferError::Download : TransferError::Upload,
                session.FailureDetail(result));
}

void CTransferEngine::OnRemoteOpened()
{
    if (m_bRemoteOpen)
        return;
    m_bRemoteOpen = true;
    if (m_bAbort.load())
        return; // the progress callback ends the request
    Status(m_request.bDownload ? TransferStatus::Downloading : TransferStatus::Uploading);
    m_nDataStartMs = m_clock.elapsed();
    m_nPacedBytes = 0;
    m_meter.Start(m_nDataStartMs, m_nTotalSize, qint64(m_request.nResumeOffset));
}

void CTransferEngine::Pace(qint64 nBytes)
{
    // libcurl's caps average over a window of seconds and let the first megabytes through at
    // once; this keeps the average since the start of the data at the limit, block by block.
    if (m_request.dMaxRate <= 0.0)
        return;
    const qint64 nElapsed = m_clock.elapsed() - m_nDataStartMs;
    const double dDue = double(nBytes) / m_request.dMaxRate;
    if (nElapsed <= 0 || dDue <= double(nElapsed))
        return;
    std::unique_lock lock(m_mutexWake);
    m_cvAbort.wait_for(lock, std::chrono::milliseconds(qint64(dDue) - nElapsed),
                       [this] { return m_bAbort.load(); });
}

size_t CTransferEngine::WriteCallback(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* self = static_cast<CTransferEngine*>(pUser);
    const size_t nBytes = nSize * nCount;
    if (!self->m_bMoving)
        return nBytes; // the header-like lines libcurl makes up for a size request
    // File data means the server opened the file, whether or not its word for it was read.
    self->OnRemoteOpened();
    if (self->m_bAbort.load())
        return 0; // the block is not written
    if (!self->m_local.Write(pData, qint64(nBytes))) {
        self->m_bLocalFailed = true;
        return 0;
    }
    self->Pace(self->m_nPacedBytes); // measured before this block
    self->m_nPacedBytes += qint64(nBytes);
    // libcurl may hand over many blocks before it next reports progress.
    self->UpdateProgress(self->m_nPacedBytes);
    return nBytes;
}

size_t CTransferEngine::ReadCallback(char* pData, size_t nSize, size_t nCount, void* pUser)
{
    auto* self = static_cast<CTransferEngine*>(pUser);
    if (self->m_bRemoteOpen)
        self->Pace(self->m_nPacedBytes); // what was handed over so far
    if (self->m_bAbort.load())
        return CURL_READFUNC_ABORT;
    const qint64 nRead = self->m_local.Read(pData, qint64(nSize * nCount));
    if (nRead < 0) {
        self->m_bLocalFailed = true;
        return CURL_READFUNC_ABORT;
    }
    self->m_nPacedBytes += nRead;
    return size_t(nRead);
}

int CTransferEngine::SeekCallback(void* pUser, curl_off_t nOffset, int nOrigin)
{
    auto* self = static_cast<CTransferEngine*>(pUser);
    if (nOrigin != SEEK_SET)
        return CURL_SEEKFUNC_CANTSEEK;
    return self->m_local.Seek(qint64(nOffset)) ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_FAIL;
}

int CTransferEngine::ProgressCallback(void* pUser, curl_off_t, curl_off_t nDlNow, curl_off_t,
                                      curl_off_t nUlNow)
{
    auto* self = static_cast<CTransferEngine*>(pUser);
    if (self->m_bAbort.load() && !self->m_bCleaningUp)
        return 1;
    if (!self->m_bRemoteOpen || !self->m_bMoving)
        return 0; // the rename and clean-up commands after the data move nothing
    self->UpdateProgress(self->m_request.bDownload ? nDlNow : nUlNow);
    return 0;
}

void CTransferEngine::UpdateProgress(qint64 nBytes)
{
    const CProgressMeter::Update update = m_meter.Feed(m_clock.elapsed(), nBytes);
    if (update.nPercent >= 0)
        m_pDisplay->ShowPercent(update.nPercent);
    if (update.bSpeed)
        m_pDisplay->ShowSpeed(update.dSpeed);
    if (update.bTimeLeft)
        m_pDisplay->ShowTimeLeft(update.nSeconds, update.nBytesDone, update.nTotalSize);
}
