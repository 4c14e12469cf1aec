/*
 * Binds to port 0 so the system picks a free one, without listening.
 */
#include "ClosedPort.h"

ClosedPort::ClosedPort(const QHostAddress& address)
{
    m_socket.bind(address, 0);
}
