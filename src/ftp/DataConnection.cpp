#include "ftp/DataConnection.h"

#include "ftp/ControlConnection.h"
#include "ftp/DataListener.h"

#include <QEventLoop>
#include <QPointer>
#include <QSslSocket>

namespace {

bool SamePeer(const QHostAddress& a, const QHostAddress& b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

} // namespace

CDataConnection::CDataConnection(CControlConnection& control, QObject* parent)
    : QObject(parent), m_control(control)
{
}

CDataConnection::~CDataConnection() = default;

bool CDataConnection::UsesExtendedMode() const
{
    bool isV4 = false;
    m_control.PeerAddress().toIPv4Address(&isV4);
    return !isV4;
}

void CDataConnection::Close()
{
    if (m_pListener) {
        m_pListener->close();
        m_pListener->deleteLater();
        m_pListener = nullptr;
    }
    if (!m_pSocket)
        return;
    m_pSocket->disconnect(this);
    m_pSocket->abort();
    // Deferred: the socket may be the sender of the signal that got us here.
    m_pSocket->deleteLater();
    m_pSocket = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Passive

bool CDataConnection::Connect(quint16 port, int timeoutMs)
{
    // The data connection goes to the server we are talking to, whatever address the reply
    // names: a reply must not be able to aim us at another host.
    m_baTlsFailure.clear();
    m_bPeerChecked = false;
    m_pSocket = new QSslSocket(this);
    // Guarded: an abort or the server's close may close it while we wait.
    const QPointer<QTcpSocket> data = m_pSocket;
    const QDeadlineTimer deadline(timeoutMs);
    data->connectToHost(m_control.PeerAddress(), port);
    while (data && data == m_pSocket && data->state() != QAbstractSocket::ConnectedState &&
           data->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        m_control.Wait(deadline, [&data](QEventLoop& loop) {
            connect(data, &QTcpSocket::connected, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    return data && data == m_pSocket && data->state() == QAbstractSocket::ConnectedState;
}

// Once the server has accepted the command: some servers set up a data connection's TLS only
// then, and take a handshake that comes earlier for a broken connection.
void CDataConnection::StartTls()
{
    if (!m_bProtected || !m_pSocket || m_pSocket->mode() != QSslSocket::UnencryptedMode)
        return;
    m_pSocket->setSslConfiguration(m_control.DataTlsConfiguration());
    m_pSocket->setPeerVerifyName(m_control.PeerName());
    m_pSocket->startClientEncryption();
}

bool CDataConnection::CheckTlsPeer()
{
    if (!m_bProtected || m_bPeerChecked)
        return true;
    const QList<QSslCertificate> expected = m_control.PeerChain();
    if (!m_pSocket->isEncrypted()) {
        m_baTlsFailure = "Data connection is not encrypted";
        return false;
    }
    if (expected.isEmpty() || m_pSocket->peerCertificate() != expected.first()) {
        m_baTlsFailure = "Data connection presented another certificate";
        return false;
    }
    m_bPeerChecked = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Active

bool CDataConnection::Listen()
{
    m_baTlsFailure.clear();
    m_bPeerChecked = false;
    m_pListener = new CDataListener(this);
    connect(m_pListener, &QTcpServer::newConnection, this, &CDataConnection::OnConnectionArrived);
    return m_pListener->listen(m_control.LocalAddress(), 0);
}

QByteArray CDataConnection::PortCommand() const
{
    const QByteArray local = m_control.LocalAddress().toString().toLatin1();
    const quint16 port = m_pListener ? m_pListener->serverPort() : 0;
    if (UsesExtendedMode())
        return "EPRT |2|" + local + '|' + QByteArray::number(port) + '|';
    return "PORT " + QByteArray(local).replace('.', ',') + ',' + QByteArray::number(port / 256) +
           ',' + QByteArray::number(port % 256);
}

// Taken the moment it arrives: a server that has already sent and closed by the time we look
// would otherwise leave a socket whose peer can no longer be checked.
void CDataConnection::OnConnectionArrived()
{
    while (m_pListener && m_pListener->hasPendingConnections()) {
        auto* socket = static_cast<QSslSocket*>(m_pListener->nextPendingConnection());
        // Only the server may hand us listing data.
        if (!m_pSocket && SamePeer(socket->peerAddress(), m_control.PeerAddress())) {
            socket->setParent(this);
            m_pSocket = socket;
            m_pListener->close();
            continue;
        }
        socket->abort();
        socket->deleteLater();
    }
}

bool CDataConnection::Accept(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    // A session that ends closes the listener too; the check only makes that plain.
    while (!m_pSocket && m_pListener && m_control.IsOpen() && !deadline.hasExpired()) {
        QTcpServer* listener = m_pListener;
        m_control.Wait(deadline, [listener](QEventLoop& loop) {
            connect(listener, &QTcpServer::newConnection, &loop, &QEventLoop::quit);
        });
    }
    if (m_pListener) {
        m_pListener->deleteLater();
        m_pListener = nullptr;
    }
    return m_pSocket != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Receiving

CDataConnection::ReceiveEnd CDataConnection::Receive(int idleMs, int overallMs,
                                                     const std::function<bool(QByteArray)>& take)
{
    QDeadlineTimer idle(idleMs);
    constexpr qint64 kBytesPerMs = 64;
    QDeadlineTimer overall(overallMs);
    StartTls();
    const QPointer<QSslSocket> data = m_pSocket;
    while (data && data == m_pSocket) {
        if (data->bytesAvailable() > 0) {
            if (!CheckTlsPeer())
                return ReceiveEnd::ClosedOnError;
            QByteArray block = data->readAll();
            overall = QDeadlineTimer(overall.remainingTime() + block.size() / kBytesPerMs);
            if (!take(std::move(block)))
                return ReceiveEnd::Stopped;
            idle = QDeadlineTimer(idleMs);
            continue;
        }
        // The server's TLS close (close_notify) ends the data; servers wait for our side of it
        // before they close the connection itself.
        if (m_bProtected && data->isEncrypted() &&
            data->error() == QAbstractSocket::RemoteHostClosedError)
            return ReceiveEnd::Closed;
        const bool handshakeFailed = m_bProtected && !data->isEncrypted() &&
                                     data->error() == QAbstractSocket::SslHandshakeFailedError;
        if (data->state() != QAbstractSocket::ConnectedState || handshakeFailed) {
            // A protected connection that ends before its handshake did carried nothing.
            if (m_bProtected && !data->isEncrypted()) {
                if (m_baTlsFailure.isEmpty())
                    m_baTlsFailure =
                        "TLS handshake on data connection failed: " + data->errorString().toUtf8();
                return ReceiveEnd::ClosedOnError;
            }
            const bool broken = data->error() != QAbstractSocket::RemoteHostClosedError &&
                                data->error() != QAbstractSocket::UnknownSocketError;
            return broken ? ReceiveEnd::ClosedOnError : ReceiveEnd::Closed;
        }
        if (idle.hasExpired())
            return ReceiveEnd::IdleTimedOut;
        if (overall.hasExpired())
            return ReceiveEnd::TimedOut;
        m_control.Wait(qMin(idle, overall), [&data](QEventLoop& loop) {
            connect(data, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
            connect(data, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        });
    }
    return ReceiveEnd::Closed;
}
