#pragma once

#include "ftp/ReplyAssembler.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <functional>
#include <optional>

// One libcurl easy handle, driven through a multi handle of its own on the calling thread. A
// cancel from another thread (Wake) interrupts the wait at once, whatever libcurl is waiting
// for: the name, the connection, the greeting or the data. The connection stays open between
// requests, so a session logs in once. In active mode only the server itself may connect back
// for the data: libcurl would take the file from anyone.
class CCurlSession
{
public:
    using Clock = std::chrono::steady_clock;

    struct Result
    {
        CURLcode eCode = CURLE_OK;
        bool bCancelled = false;
        bool bTimedOut = false;
        QString strCurlText; // libcurl's error text and code, e.g. "Couldn't connect (7)"
    };

    // Whether Perform stops when the abort flag is set. Ignore is for the clean-up after a
    // cancel, which must still run, bounded by its deadline.
    enum class Abort
    {
        Honour,
        Ignore
    };

    explicit CCurlSession(const std::atomic<bool>& bAbort);
    ~CCurlSession();
    CCurlSession(const CCurlSession&) = delete;
    CCurlSession& operator=(const CCurlSession&) = delete;

    // Creates the handles and installs the reply and socket callbacks; false with the reason.
    bool Open(QString& strError);
    CURL* Easy() const { return m_pEasy; }

    // Runs the request set up on Easy() until it ends, the abort flag is seen or the deadline
    // passes.
    Result Perform(std::optional<Clock::time_point> deadline = std::nullopt,
                   Abort eAbort = Abort::Honour);
    // Makes a Perform() on another thread look at the abort flag now.
    void Wake();

    // The server's last complete reply, lines joined by '\n'. The answer to QUIT is left out:
    // it explains nothing.
    QByteArray LastReply() const { return m_baLastReply; }
    int LastReplyCode() const { return m_nLastReplyCode; }
    // The same as text: UTF-8 when it is valid UTF-8, Big5 otherwise.
    QString LastReplyText() const;
    // What a failure message says after its fixed text: a line feed and the server's reply
    // when the server refused, else libcurl's text and code.
    QString FailureDetail(const Result& result) const;
    // How many store commands (STOR, APPE) went out so far: whether a request got as far as
    // creating a remote file.
    int StoresSent() const { return m_nStoresSent; }
    // A data connection refused in the last request because it came from elsewhere than the
    // server: its address and the server's. Empty when none was.
    QString RefusedDataPeer() const { return m_strRefusedPeer; }
    QString ControlPeer() const { return m_strControlPeer; }

    // Called before each control or data socket is opened, with the peer's address.
    std::function<void(const QString&)> m_fnConnecting;
    // Called when the server has answered a retrieve or store command with 1xx.
    std::function<void()> m_fnRemoteOpened;

    static QString CurlText(CURLcode eCode, const char* szDetail = nullptr);

private:
    static int DebugCallback(CURL*, curl_infotype eType, char* pData, size_t nSize, void* pUser);
    static curl_socket_t OpenSocketCallback(void* pUser, curlsocktype ePurpose,
                                            curl_sockaddr* pAddress);
    static int SockOptCallback(void* pUser, curl_socket_t nSocket, curlsocktype ePurpose);
    void OnLineIn(QByteArrayView line);
    void OnCommandOut(QByteArrayView line);

    const std::atomic<bool>& m_bAbort;
    CURL* m_pEasy = nullptr;
    CURLM* m_pMulti = nullptr;
    char m_szError[CURL_ERROR_SIZE] = {};
    // The control connection that libcurl keeps open after the last request, if any.
    curl_socket_t m_nControlSocket = CURL_SOCKET_BAD;
    bool m_bRunAgain = false;    // run libcurl once more before waiting
    bool m_bProxyAnswer = false; // reading a proxy's answer to CONNECT

    CReplyAssembler m_reply;
    QByteArray m_baPartialIn;
    QByteArray m_baCommand; // verb of the last command sent
    QByteArray m_baLastReply;
    int m_nLastReplyCode = 0;
    int m_nStoresSent = 0;
    QString m_strRefusedPeer;
    QString m_strControlPeer;
};
