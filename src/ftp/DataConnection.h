#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>

class CControlConnection;
class CDataListener;
class QSslSocket;

// The data connection of one listing. Passive: a connection to the control connection's peer,
// whatever address the server's reply named. Active: a listener on the control connection's
// local address that takes one connection, and only from the control connection's peer. It
// waits through the control connection, so an abort or a server's close ends its waits too.
// The sockets stay inside, so that they can become encrypted ones without the commands
// noticing.
class CDataConnection : public QObject
{
    Q_OBJECT

public:
    // How receiving ended.
    enum class ReceiveEnd
    {
        Closed,        // the server closed it, or it was closed under us
        ClosedOnError, // it broke off with a socket error
        IdleTimedOut,  // nothing came within the idle time
        TimedOut,      // the whole did not come in time
        Stopped        // the taker refused a block
    };

    explicit CDataConnection(CControlConnection& control, QObject* parent = nullptr);
    ~CDataConnection() override;

    // Protected (PROT P): each data connection is TLS, resuming the control connection's
    // session and presenting its certificate.
    void SetProtected(bool bProtected) { m_bProtected = bProtected; }
    bool IsProtected() const { return m_bProtected; }
    // Why the last data connection was refused on the TLS level; empty when it was not.
    const QByteArray& TlsFailure() const { return m_baTlsFailure; }

    // EPSV and EPRT rather than PASV and PORT: the control connection is not on IPv4.
    bool UsesExtendedMode() const;

    // Passive: connects to the control connection's peer on `port` within the time.
    bool Connect(quint16 port, int timeoutMs);

    // Active: listens on the control connection's local address.
    bool Listen();
    // The PORT or EPRT command that names the listener.
    QByteArray PortCommand() const;
    // Waits for the server to connect (it may already have) and stops listening.
    bool Accept(int timeoutMs);

    // Hands every block that arrives to `take` until the connection ends. Each block extends
    // the overall time by a millisecond per 64 bytes, so a big listing on a slow line still
    // arrives while a server that drips it does not hold the session.
    ReceiveEnd Receive(int idleMs, int overallMs, const std::function<bool(QByteArray)>& take);

    void Close();

private:
    void OnConnectionArrived();
    void StartTls();
    // False, with the reason in TlsFailure(), when the server behind it is not the one the
    // control connection's TLS vouched for.
    bool CheckTlsPeer();

    CControlConnection& m_control;
    QSslSocket* m_pSocket = nullptr;
    CDataListener* m_pListener = nullptr;
    bool m_bProtected = false;
    bool m_bPeerChecked = false;
    QByteArray m_baTlsFailure;
};
