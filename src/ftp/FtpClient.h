#pragma once

#include "ftp/ControlConnection.h"
#include "ftp/FtpFileInfo.h"
#include "ftp/FtpReply.h"
#include "ftp/FtpSecurity.h"
#include "ftp/PeerCertificate.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

class CDataConnection;
class CFtpEventSink;

// The FTP client. Every operation is synchronous: it sends a command and waits for the reply
// in a nested event loop, so the window keeps painting while the client uses no CPU. An
// operation started while another one waits is refused.
//
// The commands are recipes over two layers: the control connection (CControlConnection),
// which sends lines and hands back whole replies as values, and the data connection of a
// listing (CDataConnection).
//
// Commands, replies and names are bytes and go to and from the server unchanged.
class CFtpClient : public QObject
{
    Q_OBJECT

public:
    // In ms: one reply line; a whole reply or listing.
    static constexpr int kDefaultTimeout = CControlConnection::kDefaultTimeout;
    static constexpr int kDefaultOverallTimeout = CControlConnection::kDefaultOverallTimeout;
    // A longer reply line ends the session.
    static constexpr qsizetype kMaxReplyLine = CControlConnection::kMaxReplyLine;
    // A reply larger than this ends the session; a listing larger than this ends the listing.
    static constexpr qsizetype kMaxReplyBytes = CControlConnection::kMaxReplyBytes;
    static constexpr qsizetype kMaxReplyLines = CControlConnection::kMaxReplyLines;
    static constexpr qsizetype kMaxListingLine = 65536;
    static constexpr qsizetype kMaxListingEntries = 4000000;
    static constexpr qint64 kMaxListingNameBytes = qint64(512) * 1024 * 1024;

    explicit CFtpClient(QObject* parent = nullptr);
    ~CFtpClient() override;

    // The sink receives every event; null silences them. Not owned.
    void SetEventSink(CFtpEventSink* sink) { m_pEventSink = sink; }
    CFtpEventSink* EventSink() const { return m_pEventSink; }
    void SetTimeout(int ms) { m_pControl->SetTimeout(ms); }
    int Timeout() const { return m_pControl->Timeout(); }
    // A whole reply must come within this time; a listing too, or at least keep up 64 KB/s.
    void SetOverallTimeout(int ms) { m_pControl->SetOverallTimeout(ms); }

    // Used by the next Login. A bare client speaks plain FTP; the console always says.
    void SetSecurity(FtpSecurity security) { m_eSecurity = security; }
    FtpSecurity Security() const { return m_eSecurity; }
    // The session's control connection is TLS; its listings too when IsProtected().
    bool IsEncrypted() const { return m_bEncrypted; }
    bool IsProtected() const;
    // The certificate the session's server presented and the owner accepted.
    const CPeerCertificate& PeerCertificate() const { return m_peer; }

    bool IsLoggedIn() const { return m_bLoggedIn; }
    bool IsPassive() const { return m_bPassive; }
    bool IsWaiting() const { return m_pControl->IsWaiting(); }
    const QByteArray& Reply() const { return m_strReply; }
    const QByteArray& System() const { return m_strSystem; }
    // Listings go by MLSD: the server named MLST among its features at login.
    bool UsesMlsd() const { return m_bMlsd; }
    // Why the last login could not reach the server; None when it did.
    ConnectFailure LastConnectFailure() const { return m_pControl->LastConnectFailure(); }
    const QByteArray& PasvHost() const { return m_strPasvHost; }
    int PasvPort() const { return m_nPasvPort; }

    void ResetState();
    // Ends the session at once, also while an operation waits: every wait returns, the
    // waiting operation fails without further events, and nothing more goes on the wire.
    void Abort();
    bool SendCommand(const QByteArray& line);
    bool ReadReplyLine(QByteArray& line);
    int ReadReply();
    void CloseDataConnection();
    void NotifyEventSink(int kind, const QByteArray& text);

    // An absent user name logs in as "anonymous"; an empty one is sent as it is.
    bool Login(const QString& host, const std::optional<QByteArray>& userName,
               const std::optional<QByteArray>& password, quint16 port, bool passive);
    bool Logout();
    bool GetCurrentDir(QByteArray& dir);
    bool ChangeDir(const QByteArray& path);
    bool MakeDir(const QByteArray& name);
    bool DeleteFile(const QByteArray& name);
    bool RemoveDir(const QByteArray& name, bool recursive = false);
    // RNFR then RNTO. Neither goes out unless both lines can; RNTO only after RNFR's 350.
    // On false, Reply() holds the server's refusal, or is empty when none came.
    bool Rename(const QByteArray& from, const QByteArray& to);
    bool SetTransferType(char type);
    bool DetectSystem(bool preferUnix);
    int SendRaw(const QByteArray& line);

    bool List(const std::optional<QByteArray>& path = std::nullopt);
    bool NextEntry(FtpFileInfo& info);
    bool RemoveDirTree(const QByteArray& name);
    static bool ParseListLine(QByteArrayView line, FtpFileInfo& info);

Q_SIGNALS:
    // True while an operation waits for the network (for a busy cursor).
    void waitingChanged(bool waiting);
    // Each entry of a listing as it arrives, before List() returns, so that a big folder's
    // rows can be built while the rest is still on its way. Whether the listing as a whole
    // counts is List()'s result.
    void entryListed(const FtpFileInfo& info);

private:
    bool RefuseIfBusy();
    // AUTH TLS, the handshake, the owner's word on the certificate, PBSZ and PROT, as the
    // security setting asks. False, with the session closed and the reason reported, when
    // the login must not go on.
    bool SecureControlConnection(const QString& host, quint16 port);
    // Ends a login attempt: the reason in the log, the connection closed.
    bool FailLogin(const QByteArray& reason);
    bool CheckLoggedIn();
    // The command's reply; an empty one, with Reply() untouched, when nothing was sent.
    FtpReply Command(const QByteArray& line);
    // The next reply, which Reply() then holds too.
    FtpReply Receive();
    // The session has ended: the control connection is closed and has said so.
    void OnSessionEnded();
    // Hands the sink a failure the user must acknowledge (CFtpEventSink::OnAlert).
    void Alert(const QByteArray& text);

    // How a step of the recursive removal ended: done, failed with the client back in the
    // folder it started from, or failed somewhere it could not confirm.
    enum class TreeStep
    {
        Done,
        Back,
        Lost
    };
    TreeStep RemoveTreeFolder(const QByteArray& name, const QByteArray& parent);
    TreeStep EmptyTreeFolder(const QByteArray& here);
    bool LeaveTreeFolder(const QByteArray& parent);

    bool PrepareDataConnection();
    // False, with the entries dropped, when the listing broke a bound or took too long.
    bool ReceiveListing();
    // False, with the reason reported, when the listing breaks a bound.
    bool TakeListingLines(QByteArray& pending, qint64& nameBytes);

    CFtpEventSink* m_pEventSink = nullptr;
    QByteArray m_strSystem;
    bool m_bMlsd = false;
    int m_nPasvPort = -1;
    QByteArray m_strPasvHost;
    bool m_bPassive = false;
    QByteArray m_strReply;
    bool m_bLoggedIn = false;
    FtpSecurity m_eSecurity = FtpSecurity::Plain;
    bool m_bEncrypted = false;
    CPeerCertificate m_peer;
    std::vector<FtpFileInfo> m_entries;
    qsizetype m_nNextEntry = 0;

    CControlConnection* m_pControl; // owned, as a child
    CDataConnection* m_pData;       // owned, as a child
};
