// The libcurl side of CTransferEngine: options, the connection, the size request, the data
// request and the callbacks that feed the local file and the display.
#include "engine/CurlSession.h"
#include "engine/FtpUrl.h"
#include "engine/HostResolver.h"
#include "engine/TransferEngine.h"
#include "ftp/FtpText.h"
#include "ftp/ListParser.h"
#include "ftp/RemotePath.h"

#include <QDateTime>
#include <QHostAddress>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

// libcurl's blocks; larger than its default for loopback and LAN throughput.
constexpr long kBufferSize = 256 * 1024;

// One folder's listing at most; the folder view keeps the same bound.
constexpr qint64 kMaxListingBytes = qint64(512) * 1024 * 1024;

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
    return FtpUrl::Build(m_job.login.strHost, m_job.login.nPort, baPath);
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
    const TransferLogin& login = m_job.login;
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
        set(CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2) |
                                    (m_job.bTls12Only ? long(CURL_SSLVERSION_MAX_TLSv1_2) : 0L));
        if (!login.baPinnedKey.isEmpty()) {
            // The user vouched for this certificate, not an authority: its key is what counts,
            // and any other key is refused during the handshake, before the login.
            set(CURLOPT_SSL_VERIFYPEER, 0L);
            set(CURLOPT_SSL_VERIFYHOST, 0L);
            set(CURLOPT_PINNEDPUBLICKEY, login.baPinnedKey.constData());
        }
    }
    // A server can't connect back through a proxy's tunnel: through one, data goes passive.
    const TransferProxy& proxy = m_job.proxy;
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
    const TransferLogin& login = m_job.login;
    const auto deadline = CCurlSession::Clock::now() + milliseconds(m_job.nConnectTimeoutMs);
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
        if (m_job.proxy.eKind == TransferProxy::Kind::Direct) {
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
    curl_easy_setopt(pEasy, CURLOPT_CONNECTTIMEOUT_MS, long(m_job.nConnectTimeoutMs));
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
    curl_easy_setopt(pEasy, CURLOPT_URL, Url(m_job.baRemotePath).constData());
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
    curl_easy_setopt(pEasy, CURLOPT_UPLOAD, m_job.bDownload ? 0L : 1L);
    curl_easy_setopt(pEasy, CURLOPT_TRANSFERTEXT, m_job.bBinary ? 0L : 1L);
    curl_easy_setopt(pEasy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(m_job.nResumeOffset));
    // A size the caller knows spares libcurl its own SIZE command; the server's 226 still says
    // whether the whole file came.
    const bool bSizeKnown = m_job.bDownload && m_job.nKnownSize >= 0 && m_job.nResumeOffset == 0;
    curl_easy_setopt(pEasy, CURLOPT_IGNORE_CONTENT_LENGTH, bSizeKnown ? 1L : 0L);
    if (!m_job.bDownload)
        curl_easy_setopt(pEasy, CURLOPT_INFILESIZE_LARGE, curl_off_t(nSize));
    if (m_job.dMaxRate > 0.0) {
        const auto nPerSecond = std::max<curl_off_t>(1, curl_off_t(m_job.dMaxRate * 1000.0));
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
    return Fail(m_job.bDownload ? TransferError::Download : TransferError::Upload,
                session.FailureDetail(result));
}

void CTransferEngine::OnRemoteOpened()
{
    if (m_bRemoteOpen)
        return;
    m_bRemoteOpen = true;
    if (m_bAbort.load())
        return; // the progress callback ends the request
    Status(m_job.bDownload ? TransferStatus::Downloading : TransferStatus::Uploading);
    m_nDataStartMs = m_clock.elapsed();
    m_nPacedBytes = 0;
    m_meter.Start(m_nDataStartMs, m_nTotalSize, qint64(m_job.nResumeOffset));
}

void CTransferEngine::Pace(qint64 nBytes)
{
    // libcurl's caps average over a window of seconds and let the first megabytes through at
    // once; this keeps the average since the start of the data at the limit, block by block.
    if (m_job.dMaxRate <= 0.0)
        return;
    const qint64 nElapsed = m_clock.elapsed() - m_nDataStartMs;
    const double dDue = double(nBytes) / m_job.dMaxRate;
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
    if (self->m_pListing) {
        if (self->m_pListing->size() + qint64(nBytes) > kMaxListingBytes) {
            self->m_bListingTooLong = true;
            return 0;
        }
        self->m_pListing->append(pData, qsizetype(nBytes));
        return nBytes;
    }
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
    self->UpdateProgress(self->m_job.bDownload ? nDlNow : nUlNow);
    return 0;
}

void CTransferEngine::UpdateProgress(qint64 nBytes)
{
    m_pDisplay->ShowBytes(nBytes);
    const CProgressMeter::Update update = m_meter.Feed(m_clock.elapsed(), nBytes);
    if (update.nPercent >= 0)
        m_pDisplay->ShowPercent(update.nPercent);
    if (update.bSpeed)
        m_pDisplay->ShowSpeed(update.dSpeed);
    if (update.bTimeLeft)
        m_pDisplay->ShowTimeLeft(update.nSeconds, update.nBytesDone, update.nTotalSize);
}

bool CTransferEngine::ReadListing(const QByteArray& baDir, bool bMlsd, QByteArray& listing,
                                  CCurlSession::Result& result)
{
    CURL* pEasy = m_pSession->Easy();
    curl_easy_setopt(pEasy, CURLOPT_URL, Url(RemotePath::Folder(baDir)).constData());
    curl_easy_setopt(pEasy, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(pEasy, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(pEasy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(0));
    curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, bMlsd ? "MLSD" : nullptr);
    listing.clear();
    m_bListingTooLong = false;
    m_pListing = &listing;
    result = m_pSession->Perform();
    m_pListing = nullptr;
    curl_easy_setopt(pEasy, CURLOPT_CUSTOMREQUEST, nullptr);
    return result.eCode == CURLE_OK && !m_bListingTooLong;
}

bool CTransferEngine::ListFolder(const QByteArray& baDir, std::vector<FtpFileInfo>& entries,
                                 TransferFailure& failure)
{
    entries.clear();
    failure = {};
    if (Step step = OpenSession()) {
        failure = step->failure;
        return false;
    }
    QByteArray listing;
    CCurlSession::Result result;
    bool bOk = ReadListing(baDir, m_bListByMlsd, listing, result);
    // A server without MLSD says so with 500-504; LIST is then all there is.
    const int nCode = m_pSession->LastReplyCode();
    if (!bOk && m_bListByMlsd && !result.bCancelled && !m_bListingTooLong && nCode >= 500 &&
        nCode <= 504) {
        m_bListByMlsd = false;
        bOk = ReadListing(baDir, false, listing, result);
    }
    if (result.bCancelled || m_bAbort.load()) {
        failure.eError = TransferError::None;
        return false;
    }
    if (!bOk) {
        failure.eError = TransferError::ListFolder;
        failure.strDetail =
            m_bListingTooLong ? QStringLiteral("> 512 MiB") : m_pSession->FailureDetail(result);
        return false;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (QByteArrayView rest(listing); !rest.isEmpty();) {
        const qsizetype nEnd = rest.indexOf('\n');
        QByteArrayView line = nEnd < 0 ? rest : rest.first(nEnd);
        rest = nEnd < 0 ? QByteArrayView() : rest.sliced(nEnd + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (!m_bListByMlsd && line.size() >= 5 &&
            line.first(5).compare("total", Qt::CaseInsensitive) == 0)
            continue;
        FtpFileInfo info;
        const bool bEntry = m_bListByMlsd ? ListParser::ParseMlsdLine(line, info)
                                          : ListParser::ParseListLine(line, info, now);
        if (!bEntry || info.m_szFullName == "." || info.m_szFullName == "..")
            continue;
        entries.push_back(std::move(info));
    }
    // In name order, as people read a folder, not in whatever order the server keeps.
    std::sort(entries.begin(), entries.end(), [](const FtpFileInfo& a, const FtpFileInfo& b) {
        return a.m_szFullName < b.m_szFullName;
    });
    return true;
}

int CTransferEngine::FolderCommand(const QByteArray& baDir, const QByteArray& baCommand,
                                   QString& strReply)
{
    strReply.clear();
    if (Step step = OpenSession()) {
        strReply = step->failure.strDetail;
        return 0;
    }
    const int nCode = CommandIn(*m_pSession, RemotePath::Folder(baDir), baCommand, false);
    strReply = m_strCommandText;
    return nCode;
}
