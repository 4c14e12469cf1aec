#include "ftp/FtpClient.h"

#include "ftp/FtpEventSink.h"
#include "ftp/FtpText.h"
#include "ftp/ReplyAssembler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Sent as the password of an anonymous login that was given none.
constexpr char kAnonymousPassword[] = "anonymous@";
// Bounds what a server can make the reader buffer while it looks for a line end.
constexpr qint64 kControlReadBuffer = 4 * CFtpClient::kMaxReplyLine;

void RemoveCarriageReturns(QByteArray& line)
{
    line.removeIf([](char c) { return c == '\r'; });
}

// Sets a flag for the lifetime of a scope.
class FlagScope
{
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CFtpClient::CFtpClient(QObject* parent) : QObject(parent), m_pControl(new QTcpSocket(this))
{
    m_pControl->setReadBufferSize(kControlReadBuffer);
    connect(m_pControl, &QTcpSocket::disconnected, this, &CFtpClient::OnControlDisconnected);
    ResetState();
}

CFtpClient::~CFtpClient()
{
    CloseDataConnection();
    CloseControl();
}

void CFtpClient::ResetState()
{
    m_strReply.clear();
    m_strPasvHost.clear();
    m_nPasvPort = -1;
    m_nNextEntry = 0;
    m_bMlsd = false;
}

// ---------------------------------------------------------------------------------------------
// Waiting and re-entrancy

void CFtpClient::Wait(QDeadlineTimer deadline, const std::function<void(QEventLoop&)>& arm)
{
    if (deadline.hasExpired() || m_bAborted)
        return;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    if (!deadline.isForever())
        timer.start(std::chrono::milliseconds(qMax<qint64>(0, deadline.remainingTime())));
    // A server that closes the session ends every wait.
    connect(m_pControl, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    arm(loop);

    m_waits.push_back(&loop);
    if (m_nWaitDepth++ == 0)
        Q_EMIT waitingChanged(true);
    loop.exec();
    m_waits.pop_back();
    if (--m_nWaitDepth == 0)
        Q_EMIT waitingChanged(false);
}

void CFtpClient::Abort()
{
    if (!m_bControlOpen && m_nWaitDepth == 0 && !m_bLoggedIn)
        return;
    for (QEventLoop* loop : m_waits)
        loop->quit();
    if (m_nWaitDepth > 0) {
        // The operation that waited unwinds quietly; the flag goes once it has.
        m_bAborted = true;
        QTimer::singleShot(0, this, &CFtpClient::EndAbortWhenIdle);
    }
    if (m_bControlOpen) {
        OnClose();
    } else {
        CloseControl();
        CloseDataConnection();
        m_bLoggedIn = false;
    }
}

void CFtpClient::EndAbortWhenIdle()
{
    if (m_nWaitDepth > 0)
        QTimer::singleShot(0, this, &CFtpClient::EndAbortWhenIdle);
    else
        m_bAborted = false;
}

void CFtpClient::PumpWaitingMessages()
{
    ++m_nWaitDepth;
    QCoreApplication::processEvents();
    --m_nWaitDepth;
}

bool CFtpClient::RefuseIfBusy()
{
    if (m_nWaitDepth == 0)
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
    if (!m_pEventSink || (m_bAborted && kind == FTP_EVENT_ERROR))
        return;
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
        default:
            break;
        }
    } catch (...) {
        if (m_alert)
            m_alert(QStringLiteral("Exception ocurred in CFtpClient::NotifyEventSink()!"));
    }
}

// ---------------------------------------------------------------------------------------------
// Control connection

CFtpClient::SendResult CFtpClient::SendLine(const QByteArray& line)
{
    if (m_bAborted)
        return SendResult::Refused;
    if (!FtpText::IsSendableCommand(line)) {
        NotifyEventSink(FTP_EVENT_ERROR, "Invalid character in command");
        return SendResult::Refused;
    }
    const QDeadlineTimer deadline(m_nTimeout);
    bool sent = m_pControl->state() == QAbstractSocket::ConnectedState &&
                m_pControl->write(line + "\r\n") == line.size() + 2;
    while (sent && m_pControl->bytesToWrite() > 0) {
        if (m_pControl->state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
            sent = false;
            break;
        }
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pControl, &QTcpSocket::bytesWritten, &loop, &QEventLoop::quit);
            connect(m_pControl, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    if (!sent) {
        NotifyEventSink(FTP_EVENT_ERROR, "Could not send reply.");
        return SendResult::Failed;
    }
    NotifyEventSink(FTP_EVENT_COMMAND, FtpText::MaskCommand(line));
    return SendResult::Sent;
}

bool CFtpClient::SendCommand(const QByteArray& line)
{
    if (RefuseIfBusy())
        return false;
    return SendLine(line) == SendResult::Sent;
}

int CFtpClient::Command(const QByteArray& line)
{
    // A failed send still waits for a reply; a refused one has put nothing on the wire.
    if (SendLine(line) == SendResult::Refused)
        return 0;
    return ReadReply();
}

bool CFtpClient::ReadReplyLine(QByteArray& line)
{
    return ReadReplyLine(line, QDeadlineTimer(QDeadlineTimer::Forever));
}

bool CFtpClient::ReadReplyLine(QByteArray& line, QDeadlineTimer overall)
{
    line.clear();
    if (m_bAborted)
        return false;
    const QDeadlineTimer deadline = qMin(QDeadlineTimer(m_nTimeout), overall);
    FlagScope reading(m_bReadingControl);
    for (;;) {
        if (m_pControl->canReadLine()) {
            line = m_pControl->readLine(kMaxReplyLine + 2);
            if (!line.endsWith('\n')) {
                line.clear();
                EndOverlongReply();
                return false;
            }
            line.chop(1);
            RemoveCarriageReturns(line);
            NotifyEventSink(FTP_EVENT_REPLY, line);
            return true;
        }
        if (m_pControl->bytesAvailable() > kMaxReplyLine) {
            EndOverlongReply();
            return false;
        }
        if (overall.hasExpired() && m_pControl->state() == QAbstractSocket::ConnectedState) {
            // A server that drips its reply would otherwise hold the session for ever; what
            // it still sends could pass for the next reply.
            EndOverlongReply("Reply timed out");
            return false;
        }
        if (m_pControl->state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
            // What arrived of an unfinished line is consumed but not reported.
            if (m_pControl->isOpen())
                line = m_pControl->readAll();
            RemoveCarriageReturns(line);
            if (m_pControl->state() != QAbstractSocket::ConnectedState && m_bControlOpen)
                OnClose();
            return false;
        }
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pControl, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(m_pControl, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
}

int CFtpClient::ReadReply()
{
    CReplyAssembler reply;
    QByteArray line;
    const QDeadlineTimer overall(m_nOverallTimeout);
    qsizetype nLines = 0;
    m_bReplyBroken = false;
    while (ReadReplyLine(line, overall)) {
        if (reply.FeedLine(line))
            break;
        if (++nLines >= kMaxReplyLines || reply.Text().size() > kMaxReplyBytes) {
            EndOverlongReply("Reply too long");
            break;
        }
    }
    m_strReply = reply.Text();
    return m_bReplyBroken ? 0 : reply.Code();
}

void CFtpClient::EndOverlongReply(const QByteArray& reason)
{
    m_bReplyBroken = true;
    NotifyEventSink(FTP_EVENT_ERROR, reason);
    OnClose();
}

void CFtpClient::OnControlDisconnected()
{
    // While a reply is being read, the reader takes the lines still buffered first.
    if (!m_bReadingControl && m_bControlOpen)
        OnClose();
}

void CFtpClient::OnClose()
{
    if (!m_bControlOpen)
        return;
    m_bControlOpen = false;
    NotifyEventSink(FTP_EVENT_REPLY, "Connection with server closed.");
    CloseControl();
    CloseDataConnection();
    m_bLoggedIn = false;
    if (m_pEventSink)
        m_pEventSink->OnDisconnected();
}

void CFtpClient::CloseControl()
{
    m_bControlOpen = false;
    const QSignalBlocker blocker(m_pControl);
    m_pControl->abort();
}

// ---------------------------------------------------------------------------------------------
// Session and file commands

bool CFtpClient::Login(const QString& host, const std::optional<QByteArray>& userName,
                       const std::optional<QByteArray>& password, quint16 port, bool passive)
{
    if (RefuseIfBusy())
        return false;
    if (m_bLoggedIn)
        Logout();
    ResetState();
    if (!userName && password) {
        NotifyEventSink(FTP_EVENT_ERROR, "Incorrect user name");
        return false;
    }

    CloseDataConnection();
    CloseControl();
    const QDeadlineTimer deadline(m_nTimeout);
    m_pControl->connectToHost(host, port);
    while (m_pControl->state() != QAbstractSocket::ConnectedState &&
           m_pControl->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pControl, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(m_pControl, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    if (m_pControl->state() != QAbstractSocket::ConnectedState) {
        CloseControl();
        NotifyEventSink(FTP_EVENT_ERROR, "Cannot connect");
        return false;
    }
    m_bControlOpen = true;
    PumpWaitingMessages();
    m_bPassive = passive;
    ReadReply(); // the greeting's code is not judged
    if (m_bReplyBroken)
        return false; // a greeting that broke a bound has ended the session and said why

    int code = Command("USER " + userName.value_or("anonymous"));
    if (code == 331)
        code = Command("PASS " + password.value_or(kAnonymousPassword));
    if (code != 230) {
        NotifyEventSink(FTP_EVENT_ERROR, "Failed to login.");
        CloseControl();
        return false;
    }
    m_bLoggedIn = true;
    DetectSystem(true);
    if (m_pEventSink)
        m_pEventSink->OnConnected();
    return true;
}

bool CFtpClient::Logout()
{
    if (RefuseIfBusy())
        return false;
    if (!m_bLoggedIn)
        return true;
    Command("QUIT");
    if (!m_bLoggedIn) // the server's close already ended the session
        return true;
    CloseControl();
    CloseDataConnection();
    m_bLoggedIn = false;
    if (m_pEventSink)
        m_pEventSink->OnDisconnected();
    return true;
}

bool CFtpClient::GetCurrentDir(QByteArray& dir)
{
    dir.clear();
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    return Command("PWD") == 257 && FtpText::QuotedPath(m_strReply, dir);
}

bool CFtpClient::ChangeDir(const QByteArray& path)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    return Command("CWD " + (path.isEmpty() ? QByteArray("/") : path)) == 250;
}

bool CFtpClient::MakeDir(const QByteArray& name)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    const int code = Command("MKD " + name);
    return code == 257 || code == 250;
}

bool CFtpClient::DeleteFile(const QByteArray& name)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    return Command("DELE " + name) == 250;
}

bool CFtpClient::RemoveDir(const QByteArray& name, bool recursive)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    if (recursive)
        return RemoveDirTree(name);
    return Command("RMD " + name) == 250;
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
    return Command(QByteArray("TYPE ") + upper) == 200;
}

bool CFtpClient::DetectSystem(bool preferUnix)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return false;
    m_strSystem.clear();
    const bool bKnown = Command("SYST") == 215;
    m_strSystem = bKnown ? m_strReply.split(' ').value(1) : QByteArray("UNIX");
    // Machine listings (RFC 3659) give exact times, sizes and types in one form on every
    // server, so where there are any the listing style does not matter.
    m_bMlsd = Command("FEAT") == 211 && FtpText::HasFeature(m_strReply, "MLST");
    if (bKnown && !m_bMlsd && m_strSystem == "Windows_NT" && Command("SITE DIRSTYLE") == 200 &&
        m_strReply.contains(preferUnix ? "is on" : "is off"))
        Command("SITE DIRSTYLE");
    return true;
}

int CFtpClient::SendRaw(const QByteArray& line)
{
    if (RefuseIfBusy() || !CheckLoggedIn())
        return 0;
    return Command(line);
}
