#pragma once

#include <QHostAddress>
#include <QTcpSocket>

// A loopback port that is bound but not listening, so connecting to it is refused. Holding the
// binding keeps another process from starting to listen there while a test relies on it.
class ClosedPort
{
public:
    explicit ClosedPort(const QHostAddress& address = QHostAddress::LocalHost);

    quint16 port() const { return m_socket.localPort(); }
    QHostAddress address() const { return m_socket.localAddress(); }

private:
    QTcpSocket m_socket;
};
