/*
 * Carries out the FTP client's session and file commands over its control connection, one sent
 * line and one awaited reply per step. Command sends a line and, unless the connection refused it,
 * waits through Receive, which keeps the reply text for Reply(). Login connects, reads the
 * greeting, and may secure the session with AUTH TLS, PBSZ and PROT as the security setting asks.
 * It then sends USER and PASS and detects the system and listing style. Each command first refuses
 * while another one waits, and most also refuse when not logged in. Events reach the sink through
 * NotifyEventSink, which drops errors after an abort; OnSessionEnded clears the data connection
 * and the login state when the control connection ends.
 */
#include "ftp/FtpClient.h"

#include "ftp/DataConnection.h"
#include "ftp/FtpEventSink.h"
#include "ftp/FtpText.h"

namespace {

// Sent as the password of an anonymous login that was given none.
constexpr char kAnonymousPassword[] = "anonymous@";

} // namespace

// The control connection reports events and its end back through these two callbacks; the data
// connection takes a reference to the control connection, which is declared and so built first.
CFtpClient::CFtpClient(QObject* parent)
    : QObject(parent),
      m_pControl(new CControlConnection(
          [this](int kind, const QByteArray& text) { NotifyEventSink(kind, text); },
          [this] { OnSessionEnded(); }, this)),
      m_pData(new CDataConnection(*m_pControl, this))
{
    connect(m_pControl, &CControlConnection::waitingChanged, this, &CFtpClient::waitingChanged);
    ResetState();
}

CFtpClient::~CFtpClient()
{
    // The data connection waits through the control connection, so it is closed first.
    CloseDataConnection();
    m_pControl->Close();
}

bool CFtpClient::IsProtected() const
{
    return m_pData->IsProtected();
}

void CFtpClient::ResetState()
{
    m_bEncrypted = false;
    m_peer = CPeerCertificate();
    m_pData->SetProtected(false);
    m_strReply.clear();
    m_strPasvHost.clear();
    m_nPasvPort = -1;
    m_nNextEntry = 0;
    m_bMlsd = false;
}

void CFtpClient::Abort()
{
    // With no open connection, no wait and no login there is nothing to end, so a repeated Abort
    // does nothing.
    if (!m_pControl->IsOpen() && !m_pControl->IsWaiting() && !m_bLoggedIn)
        return;
    // Pending waits return first, so the operation blocked in its nested loop fails before the
    // session goes.
    m_pControl->QuitWaits();
    if (m_pControl->IsOpen()) {
        m_pControl->EndSession();
    } else {
        // A control connection that is not open is only tidied here: the data connection is closed
        // and the login flag dropped by hand.
        m_pControl->Close();
        CloseDataConnection();
        m_bLoggedIn = false;
    }
}

bool CFtpClient::RefuseIfBusy()
{
    // Only one operation may wait at a time; one started from inside the nested loop gets an error
    // event and is refused.
    if (!m_pControl->IsWaiting())
        return false;
    NotifyEventSink(FTP_EVENT_ERROR, "Another command is in progress");
    return true;
}

bool CFtpClient::CheckLoggedIn()
{
    if (m_bLoggedIn)
        return true;
    NotifyEventSink(FTP_EVENT_ERROR, "Not connected");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Events

void CFtpClient::NotifyEventSink(int kind, const QByteArray& text)
{
    // After an abort, the failures of the operation it ended are no news.
    if (!m_pEventSink || (m_pControl->IsAborted() && kind == FTP_EVENT_ERROR))
        return;
    // A throwing sink is caught here, so the exception does not reach the operation that raised
    // the event.
    try {
        switch (kind) {
        case FTP_EVENT_COMMAND:
            m_pEventSink->OnCommand(text);
            break;
        case FTP_EVENT_REPLY:
            m_pEventSink->OnReply(text);
            break;
        case FTP_EVENT_LISTING:
            m_pEventSink->OnListing(text);
            break;
        case FTP_EVENT_ERROR:
            m_pEventSink->OnError(text);
            break;
        // Unknown kinds are dropped.
        default:
            break;
        }
    } catch (...) {
        // Alert calls the sink's OnAlert directly, not through this switch.
        Alert("Exception ocurred in CFtpClient::NotifyEventSink()!");
    }
}

void CFtpClient::Alert(const QByteArray& text)
{
    if (m_pEventSink)
        m_pEventSink->OnAlert(text);
}

// Called through the control connection's callback; Logout relies on it clearing m_bLoggedIn to
// see that QUIT already ended the session.
void CFtpClient::OnSessionEnded()
{
    CloseDataConnection();
    m_bLoggedIn = false;
    if (m_pEventSink)
        m_pEventSink->OnDisconnected();
}

// ---------------------------------------------------------------------------------------------
// Commands and replies

bool CFtpClient::SendCommand(const QByteArray& line)
{
    // Only the line goes out; the caller reads the answer with ReadReply or ReadReplyLine.
    if (RefuseIfBusy())
        return false;
    return m_pControl->SendLine(line) == CControlConnection::SendResult::Sent;
}

FtpReply CFtpClient::Command(const QByteArray& line)
{
    // A failed send still waits for a reply; a refused one has put nothing on the wire.
    if (m_pControl->SendLine(line) == CControlConnection::SendResult::Refused)
        return {};
    return Receive();
}

FtpReply CFtpClient::Receive()
{
    FtpReply reply = m_pControl->ReadReply();
    // Reply() takes the text of every reply received, whatever its code.
    m_strReply = reply.m_baText;
    return reply;
}

bool CFtpClient::ReadReplyLine(QByteArray& line)
{
    // No deadline is set here: the wait lasts until ReadLine returns.
    return m_pControl->ReadLine(line, QDeadlineTimer(QDeadlineTimer::Forever));
}

int CFtpClient::ReadReply()
{
    return Receive().m_nCode;
}

// ---------------------------------------------------------------------------------------------
// Session and file commands

bool CFtpClient::Login(const QString& host, const std::optional<QByteArray>& userName,
                       const std::optional<QByteArray>& password, quint16 port, bool passive)
{
    if (RefuseIfBusy())
        return false;
    // A second Login first ends the current session with QUIT.
    if (m_bLoggedIn)
        Logout();
    ResetState();
    // A password without a user name is refused before connecting, because the login would
    // otherwise go out as anonymous carrying that password.
    if (!userName && password) {
        NotifyEventSink(FTP_EVENT_ERROR, "Incorrect user name");
        return false;
    }

    // Any previous data connection and its passive address are dropped before the new session.
    CloseDataConnection();
    if (!m_pControl->Connect(host, port)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Cannot connect");
        return false;
    }
    // Set only once connected, so a failed connect keeps the previous mode.
    m_bPassive = passive;
    // The greeting's code is not judged; one that broke a bound has ended the session and
    // said why.
    if (Receive().m_bBroken)
        return false;
    if (!SecureControlConnection(host, port))
        return false;

    // With no user name, USER anonymous goes out; a 331 then asks for PASS, which is anonymous@
    // when no password was given. A 230 right after USER skips PASS.
    FtpReply reply = Command("USER " + userName.value_or("anonymous"));
    if (reply.m_nCode == 331)
        reply = Command("PASS " + password.value_or(kAnonymousPassword));
    // Any final code but 230 fails the login and closes the connection.
    if (reply.m_nCode != 230) {
        NotifyEventSink(FTP_EVENT_ERROR, "Failed to login.");
        m_pControl->Close();
        return false;
    }
    m_bLoggedIn = true;
    // Runs only after m_bLoggedIn is set, because DetectSystem refuses otherwise.
    DetectSystem(true);
    if (m_pEventSink)
        m_pEventSink->OnConnected();
    return true;
}

bool CFtpClient::FailLogin(const QByteArray& reason)
{
    NotifyEventSink(FTP_EVENT_ERROR, reason);
    m_pControl->Close();
    return false;
}

bool CFtpClient::SecureControlConnection(const QString& host, quint16 port)
{
    // Plain security sends no AUTH and reports nothing.
    if (m_eSecurity == FtpSecurity::Plain)
        return true;
    static const QByteArray kHowToGoPlain =
        " To connect without encryption, choose \"Only use plain FTP (insecure)\".";
    const FtpReply auth = Command("AUTH TLS");
    // Checked before the code: a closed connection means the session ended around AUTH.
    if (!m_pControl->IsOpen())
        return FailLogin("Connection closed before TLS; nothing was sent in clear.");
    if (auth.m_nCode != 234) {
        if (m_eSecurity == FtpSecurity::RequireTls)
            return FailLogin("The server does not offer FTP over TLS (AUTH TLS refused); "
                             "nothing secret was sent." +
                             kHowToGoPlain);
        // "If available": the owner decides whether a password may go in clear.
        if (m_pEventSink && !m_pEventSink->OnPlainFallback(host, port))
            return FailLogin("Not logging in without encryption.");
        // The fallback is reported as an error event, yet the login goes on.
        NotifyEventSink(FTP_EVENT_ERROR, "The server does not offer FTP over TLS; the session "
                                         "is not encrypted.");
        return true;
    }
    if (!m_pControl->StartTls(host))
        return FailLogin("TLS handshake failed (" + m_pControl->TlsError().toUtf8() +
                         "); nothing secret was sent." + kHowToGoPlain);
    const CPeerCertificate peer(host, port, m_pControl->PeerChain());
    // Without a sink, only a certificate the system trusts passes. The connection may also have
    // closed while the sink decided, so that is checked too.
    const bool accepted = m_pEventSink ? m_pEventSink->OnCertificate(peer) : peer.IsSystemTrusted();
    if (!accepted || !m_pControl->IsOpen())
        return FailLogin("Certificate not accepted; nothing secret was sent.");
    // Stored only after acceptance, so PeerCertificate() never holds a refused server's
    // certificate.
    m_peer = peer;
    m_bEncrypted = true;
    NotifyEventSink(FTP_EVENT_REPLY, "TLS connection established: " + m_pControl->TlsDescription());
    // PBSZ 0 must come before PROT (RFC 4217); its answer also brings in a TLS 1.3 session
    // ticket sent after the handshake, which the data connections resume.
    Command("PBSZ 0");
    // PBSZ's code is not judged; PROT's answer alone decides whether data connections are
    // protected.
    const int prot = Command("PROT P").m_nCode;
    if (!m_pControl->IsOpen())
        return FailLogin("Connection closed during TLS set-up.");
    // A 200 makes each later data connection TLS. Any other code fails the login under RequireTls;
    // otherwise listings stay in clear and an error event says so.
    if (prot == 200) {
        m_pData->SetProtected(true);
    } else if (m_eSecurity == FtpSecurity::RequireTls) {
        return FailLogin("The server refused to protect data connections (PROT P); "
                         "nothing secret was sent." +
                         kHowToGoPlain);
    } else {
        NotifyEventSink(FTP_EVENT_ERROR, "Data connections are not encrypted.");
    }
    return true;
}

bool CFtpClient::Logout()
{
    if (RefuseIfBusy())
        return false;
    // Not logged in counts as already logged out.
    if (!m_bLoggedIn)
        return true;
    // QUIT's reply code is not judged.
    Command("QUIT");
    if (!m_bLoggedIn) // the server's close already ended the session
        return true;
    // The client closes the connection itself and tells the sink, as the session-end callback
    // would.
    m_pControl->Close();
    CloseDataConnection();
    m_bLoggedIn = false;
    if (m_pEventSink)
        m_pEventSink->OnDisconnected();
    return true;
}

bool CFtpClient::GetCurrentDir(QByteArray& dir)
{
    // Cleared first, so a failure never leaves an old path in dir.
    dir.clear();
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    const FtpReply reply = Command("PWD");
    return reply.m_nCode == 257 && FtpText::QuotedPath(reply.m_baText, dir);
}

bool CFtpClient::ChangeDir(const QByteArray& path)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    // An empty path sends CWD / to reach the root.
    return Command("CWD " + (path.isEmpty() ? QByteArray("/") : path)).m_nCode == 250;
}

bool CFtpClient::MakeDir(const QByteArray& name)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    const int code = Command("MKD " + name).m_nCode;
    // Both 257 and 250 count as created.
    return code == 257 || code == 250;
}

bool CFtpClient::DeleteFile(const QByteArray& name)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    return Command("DELE " + name).m_nCode == 250;
}

bool CFtpClient::RemoveDir(const QByteArray& name, bool recursive)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    // The recursive walk ends with a non-recursive RemoveDir of the same name once the folder is
    // empty.
    if (recursive)
        return RemoveDirTree(name);
    return Command("RMD " + name).m_nCode == 250;
}

bool CFtpClient::Rename(const QByteArray& from, const QByteArray& to)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    // Cleared so that a failure before any reply leaves Reply() empty.
    m_strReply.clear();
    const QByteArray rnfr = "RNFR " + from;
    const QByteArray rnto = "RNTO " + to;
    // A lone RNFR would leave the server waiting for a target that never comes.
    if (!FtpText::IsSendableCommand(rnfr) || !FtpText::IsSendableCommand(rnto)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid character in command");
        return false;
    }
    if (Command(rnfr).m_nCode != 350)
        return false;
    return Command(rnto).m_nCode == 250;
}

bool CFtpClient::SetTransferType(char type)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    const char upper = (type >= 'a' && type <= 'z') ? char(type - 'a' + 'A') : type;
    if (upper != 'A' && upper != 'I' && upper != 'E') {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid transfer type");
        return false;
    }
    return Command(QByteArray("TYPE ") + upper).m_nCode == 200;
}

bool CFtpClient::DetectSystem(bool preferUnix)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    m_strSystem.clear();
    const FtpReply system = Command("SYST");
    const bool bKnown = system.m_nCode == 215;
    // Without a 215 the system is taken as UNIX; with one, the second space-separated word of the
    // reply text is used, or an empty value when there is none.
    m_strSystem = bKnown ? system.m_baText.split(' ').value(1) : QByteArray("UNIX");
    // Machine listings (RFC 3659) give exact times, sizes and types in one form on every
    // server, so where there are any the listing style does not matter.
    const FtpReply features = Command("FEAT");
    // MLSD listings are used only when FEAT answers 211 and names MLST.
    m_bMlsd = features.m_nCode == 211 && FtpText::HasFeature(features.m_baText, "MLST");
    // SITE DIRSTYLE is sent only to a known Windows_NT system without MLST.
    if (!bKnown || m_bMlsd || m_strSystem != "Windows_NT")
        return true;
    const FtpReply style = Command("SITE DIRSTYLE");
    // The toggle's answer says which style it switched to; switched the wrong way, it goes back.
    if (style.m_nCode == 200 && style.m_baText.contains(preferUnix ? "is on" : "is off"))
        Command("SITE DIRSTYLE");
    return true;
}

int CFtpClient::SendRaw(const QByteArray& line)
{
    // Returns 0 when refused before anything is sent.
    if (RefuseIfBusy() || !CheckLoggedIn())
        return 0;
    return Command(line).m_nCode;
}
