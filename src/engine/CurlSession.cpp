#include "engine/CurlSession.h"

#include "engine/ServerText.h"

#include <QHostAddress>

#include <algorithm>
#include <utility>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <sys/socket.h>
#endif

namespace {

#ifdef Q_OS_WIN
constexpr int kShutdownReceive = SD_RECEIVE;
#else
constexpr int kShutdownReceive = SHUT_RD;
#endif

// Failures that a server reply explains; its text says more than libcurl's.
bool IsServerRefusal(CURLcode eCode)
{
    switch (eCode) {
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_COULDNT_SET_TYPE:
    case CURLE_FTP_COULDNT_RETR_FILE:
    case CURLE_QUOTE_ERROR:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_PORT_FAILED:
    case CURLE_FTP_COULDNT_USE_REST:
    case CURLE_LOGIN_DENIED:
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return true;
    default:
        return false;
    }
}

} // namespace

CCurlSession::CCurlSession(const std::atomic<bool>& bAbort) : m_bAbort(bAbort) {}

CCurlSession::~CCurlSession()
{
    // The goodbye still goes out, but its answer is not awaited: a server that has gone quiet
    // would otherwise hold the end of the transfer for libcurl's two minutes, out of reach of
    // a cancel.
    if (m_nControlSocket != CURL_SOCKET_BAD)
        shutdown(m_nControlSocket, kShutdownReceive);
    // The easy handle goes first: the multi handle owns the open connection and says goodbye.
    if (m_pEasy)
        curl_easy_cleanup(m_pEasy);
    if (m_pMulti)
        curl_multi_cleanup(m_pMulti);
}

QString CCurlSession::CurlText(CURLcode eCode, const char* szDetail)
{
    const QString text = (szDetail && *szDetail) ? QString::fromUtf8(szDetail)
                                                 : QString::fromUtf8(curl_easy_strerror(eCode));
    return QStringLiteral("%1 (%2)").arg(text).arg(int(eCode));
}

bool CCurlSession::Open(QString& strError)
{
    m_pEasy = curl_easy_init();
    m_pMulti = m_pEasy ? curl_multi_init() : nullptr;
    if (!m_pEasy || !m_pMulti) {
        strError = CurlText(CURLE_FAILED_INIT);
        return false;
    }
    CURLcode eCode = CURLE_OK;
    const auto set = [&](CURLoption eOption, auto value) {
        if (eCode == CURLE_OK)
            eCode = curl_easy_setopt(m_pEasy, eOption, value);
    };
    set(CURLOPT_ERRORBUFFER, m_szError);
    set(CURLOPT_DEBUGFUNCTION, &CCurlSession::DebugCallback);
    set(CURLOPT_DEBUGDATA, this);
    set(CURLOPT_VERBOSE, 1L);
    set(CURLOPT_OPENSOCKETFUNCTION, &CCurlSession::OpenSocketCallback);
    set(CURLOPT_OPENSOCKETDATA, this);
    set(CURLOPT_SOCKOPTFUNCTION, &CCurlSession::SockOptCallback);
    set(CURLOPT_SOCKOPTDATA, this);
    if (eCode != CURLE_OK) {
        strError = CurlText(eCode);
        return false;
    }
    return true;
}

CCurlSession::Result CCurlSession::Perform(std::optional<Clock::time_point> deadline, Abort eAbort)
{
    Result result;
    const bool bHonourAbort = eAbort == Abort::Honour;
    m_szError[0] = '\0';
    m_nControlSocket = CURL_SOCKET_BAD;
    m_strRefusedPeer.clear();
    m_strControlPeer.clear();
    CURLMcode eMulti = curl_multi_add_handle(m_pMulti, m_pEasy);
    bool bDone = eMulti != CURLM_OK;
    if (bDone)
        result.eCode = CURLE_FAILED_INIT;
    while (!bDone) {
        int nRunning = 0;
        eMulti = curl_multi_perform(m_pMulti, &nRunning);
        int nQueued = 0;
        while (CURLMsg* pMsg = curl_multi_info_read(m_pMulti, &nQueued)) {
            if (pMsg->msg == CURLMSG_DONE && pMsg->easy_handle == m_pEasy) {
                result.eCode = pMsg->data.result;
                bDone = true;
            }
        }
        if (bDone) {
            // Only while the handle is attached does libcurl tell; a connection it closed at
            // the end of the request gives no socket.
            curl_socket_t nSocket = CURL_SOCKET_BAD;
            if (curl_easy_getinfo(m_pEasy, CURLINFO_ACTIVESOCKET, &nSocket) == CURLE_OK)
                m_nControlSocket = nSocket;
            break;
        }
        if (eMulti != CURLM_OK || nRunning == 0) {
            result.eCode = CURLE_FAILED_INIT;
            break;
        }
        if (bHonourAbort && m_bAbort.load()) {
            result.bCancelled = true;
            break;
        }
        if (std::exchange(m_bRunAgain, false))
            continue;
        int nWaitMs = 1000;
        if (deadline) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
            if (left.count() <= 0) {
                result.bTimedOut = true;
                break;
            }
            nWaitMs = int(std::min<qint64>(nWaitMs, left.count()));
        }
        curl_multi_poll(m_pMulti, nullptr, 0, nWaitMs, nullptr);
    }
    curl_multi_remove_handle(m_pMulti, m_pEasy);
    if (result.bTimedOut) {
        result.eCode = CURLE_OPERATION_TIMEDOUT;
    } else if (result.bCancelled || (bHonourAbort && result.eCode != CURLE_OK && m_bAbort.load())) {
        result.bCancelled = true;
        result.eCode = CURLE_ABORTED_BY_CALLBACK;
    }
    if (result.eCode != CURLE_OK)
        result.strCurlText = CurlText(result.eCode, result.bTimedOut ? nullptr : m_szError);
    return result;
}

QString CCurlSession::LastReplyText() const
{
    return ServerText::Decode(m_baLastReply);
}

QString CCurlSession::FailureDetail(const Result& result) const
{
    // A transfer that the server ended with an error reply: its words say why.
    const bool bEndedByServer = result.eCode == CURLE_PARTIAL_FILE && m_nLastReplyCode >= 400;
    if ((IsServerRefusal(result.eCode) || bEndedByServer) && !m_baLastReply.isEmpty())
        return u'\n' + LastReplyText();
    return result.strCurlText;
}

void CCurlSession::Wake()
{
    if (m_pMulti)
        curl_multi_wakeup(m_pMulti);
}

int CCurlSession::DebugCallback(CURL*, curl_infotype eType, char* pData, size_t nSize, void* pUser)
{
    auto* self = static_cast<CCurlSession*>(pUser);
    if (eType == CURLINFO_HEADER_IN) {
        self->m_baPartialIn.append(pData, qsizetype(nSize));
        qsizetype nEnd;
        while ((nEnd = self->m_baPartialIn.indexOf('\n')) >= 0) {
            QByteArray line = self->m_baPartialIn.left(nEnd);
            self->m_baPartialIn.remove(0, nEnd + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            self->OnLineIn(line);
        }
    } else if (eType == CURLINFO_HEADER_OUT) {
        self->OnCommandOut(QByteArrayView(pData, qsizetype(nSize)));
    }
    return 0;
}

void CCurlSession::OnCommandOut(QByteArrayView line)
{
    // Only the verb is kept: the line may carry the password.
    const qsizetype nSpace = line.indexOf(' ');
    m_baCommand = line.first(nSpace < 0 ? line.size() : nSpace).trimmed().toByteArray().toUpper();
    // A reply starts after its command; whatever came before belongs to no reply.
    m_reply.Reset();
    if (m_baCommand == "CONNECT")
        m_bProxyAnswer = true;
    if (m_baCommand == "STOR" || m_baCommand == "APPE")
        ++m_nStoresSent;
}

void CCurlSession::OnLineIn(QByteArrayView line)
{
    // An HTTP proxy's answer to a tunnel request, up to the empty line that ends its headers,
    // is not the FTP server talking: a header could pass for a reply.
    if (m_bProxyAnswer) {
        m_bProxyAnswer = !line.isEmpty();
        return;
    }
    if (!m_reply.FeedLine(line))
        return;
    const QByteArray text = m_reply.Text();
    const int nCode = m_reply.Code();
    m_reply.Reset();
    if (m_baCommand == "QUIT")
        return;
    m_baLastReply = text;
    m_nLastReplyCode = nCode;
    // libcurl 7.88 sets up the data connection after this reply without asking to be run
    // again, so it would sit until the poll's own time-out.
    if (nCode == 227 || nCode == 229)
        m_bRunAgain = true;
    if (nCode >= 100 && nCode < 200 &&
        (m_baCommand == "RETR" || m_baCommand == "STOR" || m_baCommand == "APPE") &&
        m_fnRemoteOpened)
        m_fnRemoteOpened();
}

curl_socket_t CCurlSession::OpenSocketCallback(void* pUser, curlsocktype ePurpose,
                                               curl_sockaddr* pAddress)
{
    auto* self = static_cast<CCurlSession*>(pUser);
    if (ePurpose == CURLSOCKTYPE_IPCXN && self->m_fnConnecting)
        self->m_fnConnecting(QHostAddress(&pAddress->addr).toString());
    int nType = pAddress->socktype;
#ifdef SOCK_CLOEXEC
    nType |= SOCK_CLOEXEC; // keep the socket out of programs started meanwhile
#endif
    return socket(pAddress->family, nType, pAddress->protocol);
}

int CCurlSession::SockOptCallback(void* pUser, curl_socket_t nSocket, curlsocktype ePurpose)
{
    if (ePurpose != CURLSOCKTYPE_ACCEPT)
        return CURL_SOCKOPT_OK;
    // An active-mode data connection: libcurl 7.88 takes whoever connects to its listener
    // first, so anyone who can reach it could hand us a file or be handed ours.
    auto* self = static_cast<CCurlSession*>(pUser);
    QHostAddress peer;
    sockaddr_storage address{};
    auto nLength = curl_socklen_t(sizeof(address));
    if (getpeername(nSocket, reinterpret_cast<sockaddr*>(&address), &nLength) == 0)
        peer = QHostAddress(reinterpret_cast<const sockaddr*>(&address));
    // The address of the server that the control connection reached.
    char* szControl = nullptr;
    curl_easy_getinfo(self->m_pEasy, CURLINFO_PRIMARY_IP, &szControl);
    const QHostAddress control(QString::fromLatin1(szControl ? szControl : ""));
    if (!peer.isNull() && !control.isNull() &&
        peer.isEqual(control, QHostAddress::ConvertV4MappedToIPv4))
        return CURL_SOCKOPT_OK;
    self->m_strRefusedPeer = peer.isNull() ? QStringLiteral("?") : peer.toString();
    self->m_strControlPeer = control.isNull() ? QStringLiteral("?") : control.toString();
    return CURL_SOCKOPT_ERROR;
}
