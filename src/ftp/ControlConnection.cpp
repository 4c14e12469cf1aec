/*
 * Runs one FTP control session over a QSslSocket: connect, optionally switch to TLS, send command
 * lines, read reply lines and whole replies, each bounded by deadlines and sizes. Every wait goes
 * through Wait, a nested event loop that is counted and listed so that QuitWaits can end them all;
 * the abort flag it sets makes SendLine and ReadLine refuse until the count is back to zero. A
 * server's close becomes one EndSession: OnDisconnected handles it unless a reader is active, in
 * which case ReadLine first returns the complete lines still buffered and then ends the session
 * itself.
 */
#include "ftp/ControlConnection.h"

#include "ftp/FtpEventSink.h"
#include "ftp/FtpText.h"
#include "ftp/ReplyAssembler.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSignalBlocker>
#include <QSslCipher>
#include <QSslSocket>
#include <QTimer>

namespace {

// Bounds what a server can make the reader buffer while it looks for a line end.
constexpr qint64 kReadBuffer = 4 * CControlConnection::kMaxReplyLine;

// Drops every carriage return, not only a trailing one: "220 a\rb" becomes "220 ab".
void RemoveCarriageReturns(QByteArray& line)
{
    line.removeIf([](char c) { return c == '\r'; });
}

// Sets a flag for the lifetime of a scope.
class FlagScope
{
public:
    // The earlier value is restored rather than cleared, so a nested scope ending leaves an outer
    // scope's flag still set.
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

} // namespace

CControlConnection::CControlConnection(Reporter report, ClosedHandler closed, QObject* parent)
    : QObject(parent), m_report(std::move(report)), m_closed(std::move(closed))
{
    // Creating the socket here means m_pSocket is never null, so PeerAddress, LocalAddress and the
    // TLS queries work even before any Connect.
    NewSocket();
}

// Each session starts from a fresh socket, so nothing of an earlier session's TLS state
// (certificate, session, configuration) carries over.
void CControlConnection::NewSocket()
{
    if (m_pSocket) {
        // The old socket's signals are cut before the abort, so its disconnected never reaches
        // OnDisconnected; deleteLater because that socket may be the sender of the signal being
        // handled.
        m_pSocket->disconnect(this);
        m_pSocket->abort();
        m_pSocket->deleteLater();
    }
    m_pSocket = new QSslSocket(this);
    // The cap is four times kMaxReplyLine, so the buffer can still grow past one line's limit and
    // ReadLine can tell an overlong line from one still arriving.
    m_pSocket->setReadBufferSize(kReadBuffer);
    connect(m_pSocket, &QTcpSocket::disconnected, this, &CControlConnection::OnDisconnected);
}

CControlConnection::~CControlConnection() = default;

QHostAddress CControlConnection::PeerAddress() const
{
    return m_pSocket->peerAddress();
}

QHostAddress CControlConnection::LocalAddress() const
{
    return m_pSocket->localAddress();
}

// ---------------------------------------------------------------------------------------------
// Waiting

void CControlConnection::Wait(QDeadlineTimer deadline, const std::function<void(QEventLoop&)>& arm)
{
    // Returning at once while aborted means every caller loops on its own condition and never
    // blocks during an unwind.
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
    connect(m_pSocket, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    arm(loop);

    // Listed so QuitWaits can reach this loop; waitingChanged fires only on the step from zero to
    // one and from one back to zero, so nested waits do not toggle it.
    m_waits.push_back(&loop);
    if (m_nWaitDepth++ == 0)
        Q_EMIT waitingChanged(true);
    loop.exec();
    m_waits.pop_back();
    if (--m_nWaitDepth == 0)
        Q_EMIT waitingChanged(false);
}

void CControlConnection::QuitWaits()
{
    for (QEventLoop* loop : m_waits)
        loop->quit();
    // With nothing waiting there is no operation to unwind, so no abort flag is raised.
    if (m_nWaitDepth > 0) {
        // The operation that waited unwinds quietly; the flag goes once it has.
        m_bAborted = true;
        QTimer::singleShot(0, this, &CControlConnection::EndAbortWhenIdle);
    }
}

void CControlConnection::EndAbortWhenIdle()
{
    // Re-posts itself on each pass of the event loop until the last wait has returned, then clears
    // the flag; an abort therefore lasts at least one pass of the event loop.
    if (m_nWaitDepth > 0)
        QTimer::singleShot(0, this, &CControlConnection::EndAbortWhenIdle);
    else
        m_bAborted = false;
}

void CControlConnection::PumpEvents()
{
    // Counted as a wait, so IsWaiting is true meanwhile and a QuitWaits from a handler it runs
    // raises the abort flag, but no waitingChanged is emitted.
    ++m_nWaitDepth;
    QCoreApplication::processEvents();
    --m_nWaitDepth;
}

// ---------------------------------------------------------------------------------------------
// Connecting and closing

bool CControlConnection::Connect(const QString& host, quint16 port)
{
    // Close first, with signals blocked, so an earlier session is dropped without EndSession, its
    // report or the closed handler.
    Close();
    NewSocket();
    m_strPeerName = host;
    m_strTlsError.clear();
    // One deadline covers lookup and connect across every pass of the loop.
    const QDeadlineTimer deadline(m_nTimeout);
    m_pSocket->connectToHost(host, port);
    while (m_pSocket->state() != QAbstractSocket::ConnectedState &&
           m_pSocket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pSocket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(m_pSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
        // Mapped for LastConnectFailure; in the default case a passed deadline still counts as
        // TimedOut, e.g. a lookup still pending when the timer fires.
        switch (m_pSocket->error()) {
        case QAbstractSocket::ConnectionRefusedError:
            m_connectFailure = ConnectFailure::Refused;
            break;
        case QAbstractSocket::HostNotFoundError:
            m_connectFailure = ConnectFailure::HostNotFound;
            break;
        case QAbstractSocket::SocketTimeoutError:
            m_connectFailure = ConnectFailure::TimedOut;
            break;
        default:
            m_connectFailure =
                deadline.hasExpired() ? ConnectFailure::TimedOut : ConnectFailure::Other;
        }
        Close();
        return false;
    }
    m_connectFailure = ConnectFailure::None;
    // Set only once connected, so a failed attempt never looks like a session that the server
    // closed.
    m_bOpen = true;
    PumpEvents();
    return true;
}

bool CControlConnection::StartTls(const QString& peerName)
{
    m_strTlsError.clear();
    if (m_pSocket->state() != QAbstractSocket::ConnectedState) {
        m_strTlsError = QStringLiteral("Connection closed");
        return false;
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Nothing older than TLS 1.2 is offered on the control connection.
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // The certificate is judged after the handshake, against the system store and then the
    // user's own trust, before anything secret is sent.
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    // Kept, so that the data connections can resume this session.
    config.setSslOption(QSsl::SslOptionDisableSessionPersistence, false);
    m_pSocket->setSslConfiguration(config);
    m_pSocket->setPeerVerifyName(peerName);
    QString error;
    // Keeps only the first error text; later errors of the same failure do not overwrite it.
    const auto onError = [&error, this](QAbstractSocket::SocketError) {
        if (error.isEmpty())
            error = m_pSocket->errorString();
    };
    const QMetaObject::Connection watch =
        connect(m_pSocket, &QAbstractSocket::errorOccurred, this, onError);
    const QDeadlineTimer deadline(m_nTimeout);
    {
        FlagScope reading(m_bReading); // a close during the handshake is ours to report
        m_pSocket->startClientEncryption();
        while (!m_pSocket->isEncrypted() && error.isEmpty() &&
               m_pSocket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
            Wait(deadline, [this](QEventLoop& loop) {
                connect(m_pSocket, &QSslSocket::encrypted, &loop, &QEventLoop::quit);
                connect(m_pSocket, &QSslSocket::errorOccurred, &loop, &QEventLoop::quit);
            });
        }
    }
    disconnect(watch);
    if (m_pSocket->isEncrypted())
        return true;
    // The socket's own error wins, then the timeout, else the connection simply ended.
    m_strTlsError = !error.isEmpty()        ? error
                    : deadline.hasExpired() ? QStringLiteral("Timed out")
                                            : QStringLiteral("Connection closed");
    return false;
}

bool CControlConnection::IsEncrypted() const
{
    return m_pSocket->isEncrypted();
}

QList<QSslCertificate> CControlConnection::PeerChain() const
{
    QList<QSslCertificate> chain = m_pSocket->peerCertificateChain();
    // Some sockets give no chain; the leaf alone then stands for it, so callers can always read
    // first().
    if (chain.isEmpty() && !m_pSocket->peerCertificate().isNull())
        chain.append(m_pSocket->peerCertificate());
    return chain;
}

QByteArray CControlConnection::TlsDescription() const
{
    const QSslCipher cipher = m_pSocket->sessionCipher();
    return cipher.protocolString().toLatin1() + ", " + cipher.name().toLatin1();
}

QSslConfiguration CControlConnection::DataTlsConfiguration() const
{
    QSslConfiguration config = m_pSocket->sslConfiguration();
    // The data connection's server is checked against the control connection's certificate.
    config.setPeerVerifyMode(QSslSocket::QueryPeer);
    return config;
}

void CControlConnection::OnDisconnected()
{
    // While a reply is being read, the reader takes the lines still buffered first.
    if (!m_bReading && m_bOpen)
        EndSession();
}

void CControlConnection::EndSession()
{
    if (!m_bOpen)
        return;
    // Cleared before the report and the handler run, so a call made from either returns at once;
    // this is what makes the end once per session.
    m_bOpen = false;
    m_report(FTP_EVENT_REPLY, "Connection with server closed.");
    Close();
    m_closed();
}

void CControlConnection::Close()
{
    m_bOpen = false;
    // Blocked so the abort's disconnected reaches neither OnDisconnected nor a waiting loop.
    const QSignalBlocker blocker(m_pSocket);
    m_pSocket->abort();
}

// ---------------------------------------------------------------------------------------------
// Sending and reading

CControlConnection::SendResult CControlConnection::SendLine(const QByteArray& line)
{
    // While aborted nothing goes on the wire, so an unwinding operation cannot start a new
    // exchange.
    if (m_bAborted)
        return SendResult::Refused;
    if (!FtpText::IsSendableCommand(line)) {
        m_report(FTP_EVENT_ERROR, "Invalid character in command");
        return SendResult::Refused;
    }
    const QDeadlineTimer deadline(m_nTimeout);
    // The whole line plus its CR LF must be accepted, then flushed within one line timeout; a
    // partial flush is Failed, not Refused, as part of it may have left.
    bool sent = m_pSocket->state() == QAbstractSocket::ConnectedState &&
                m_pSocket->write(line + "\r\n") == line.size() + 2;
    while (sent && m_pSocket->bytesToWrite() > 0) {
        if (m_pSocket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
            sent = false;
            break;
        }
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pSocket, &QTcpSocket::bytesWritten, &loop, &QEventLoop::quit);
            connect(m_pSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    if (!sent) {
        m_report(FTP_EVENT_ERROR, "Could not send reply.");
        return SendResult::Failed;
    }
    m_report(FTP_EVENT_COMMAND, FtpText::MaskCommand(line));
    return SendResult::Sent;
}

bool CControlConnection::ReadLine(QByteArray& line, QDeadlineTimer overall)
{
    line.clear();
    if (m_bAborted)
        return false;
    // The nearer of the line timeout and the whole reply's deadline.
    const QDeadlineTimer deadline = qMin(QDeadlineTimer(m_nTimeout), overall);
    FlagScope reading(m_bReading);
    for (;;) {
        if (m_pSocket->canReadLine()) {
            // A line whose end does not fall within the read limit comes back without its '\n' and
            // ends the session.
            line = m_pSocket->readLine(kMaxReplyLine + 2);
            if (!line.endsWith('\n')) {
                line.clear();
                EndBrokenReply("Reply line too long");
                return false;
            }
            line.chop(1);
            RemoveCarriageReturns(line);
            m_report(FTP_EVENT_REPLY, line);
            return true;
        }
        // No complete line, yet more than kMaxReplyLine bytes are buffered: whatever ends it will
        // be too long.
        if (m_pSocket->bytesAvailable() > kMaxReplyLine) {
            EndBrokenReply("Reply line too long");
            return false;
        }
        // Only while connected; a closed socket falls to the next branch, which drains and ends
        // the session.
        if (overall.hasExpired() && m_pSocket->state() == QAbstractSocket::ConnectedState) {
            // A server that drips its reply would otherwise hold the session for ever; what
            // it still sends could pass for the next reply.
            EndBrokenReply("Reply timed out");
            return false;
        }
        // Because canReadLine is checked first, complete lines buffered before a close are all
        // returned by earlier calls before the session is ended here.
        if (m_pSocket->state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
            // What arrived of an unfinished line is consumed but not reported.
            if (m_pSocket->isOpen())
                line = m_pSocket->readAll();
            RemoveCarriageReturns(line);
            if (m_pSocket->state() != QAbstractSocket::ConnectedState && m_bOpen)
                EndSession();
            return false;
        }
        Wait(deadline, [this](QEventLoop& loop) {
            connect(m_pSocket, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(m_pSocket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
}

FtpReply CControlConnection::ReadReply()
{
    CReplyAssembler assembler;
    QByteArray line;
    const QDeadlineTimer overall(m_nOverallTimeout);
    qsizetype nLines = 0;
    m_bReplyBroken = false;
    // FeedLine returns true on the reply's last line; the counts apply only to the lines before
    // it.
    while (ReadLine(line, overall)) {
        if (assembler.FeedLine(line))
            break;
        // 100000 lines or 8 MiB of text, e.g. a listing of endless continuation lines, ends the
        // session.
        if (++nLines >= kMaxReplyLines || assembler.Text().size() > kMaxReplyBytes) {
            EndBrokenReply("Reply too long");
            break;
        }
    }
    FtpReply reply;
    reply.m_baText = assembler.Text();
    reply.m_bBroken = m_bReplyBroken;
    // A broken reply gets code 0, so a cut-off reply cannot pass for any real status.
    reply.m_nCode = m_bReplyBroken ? 0 : assembler.Code();
    return reply;
}

void CControlConnection::EndBrokenReply(const QByteArray& reason)
{
    // Set before EndSession so the ReadReply in progress marks its reply broken.
    m_bReplyBroken = true;
    m_report(FTP_EVENT_ERROR, reason);
    EndSession();
}
