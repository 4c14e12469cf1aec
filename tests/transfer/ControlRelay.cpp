/*
 * Relays loopback control connections to scripted servers from a thread of the relay's own. start
 * creates a context object on that thread and, blocking, a QTcpServer on it listening on loopback.
 * Accept pairs each client with a new socket to the next listed port, and Pass pumps bytes both
 * ways. The destructor quits the thread and has the context, which owns the server and sockets,
 * deleted there.
 */
#include "ControlRelay.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Forwards pFrom's bytes to pTo as they arrive; on disconnect it flushes any remainder and closes
// pTo, so a close on either side ends the pair. Using pTo as context drops the connections when
// pTo goes.
void Pass(QTcpSocket* pFrom, QTcpSocket* pTo)
{
    QObject::connect(pFrom, &QTcpSocket::readyRead, pTo,
                     [pFrom, pTo] { pTo->write(pFrom->readAll()); });
    QObject::connect(pFrom, &QTcpSocket::disconnected, pTo, [pFrom, pTo] {
        pTo->write(pFrom->readAll());
        pTo->disconnectFromHost();
    });
}

} // namespace

ControlRelay::ControlRelay(const QList<quint16>& listPorts) : m_listPorts(listPorts)
{
    m_thread.setObjectName(QStringLiteral("ControlRelay"));
}

ControlRelay::~ControlRelay()
{
    // With the thread never started there is no event loop to delete on, so the context, possibly
    // null, is deleted here.
    if (!m_thread.isRunning()) {
        delete m_pContext;
        return;
    }
    // Deleted on its own thread as it finishes, sockets and all.
    QObject::connect(&m_thread, &QThread::finished, m_pContext, &QObject::deleteLater);
    m_thread.quit();
    m_thread.wait();
}

bool ControlRelay::start()
{
    // A second call starts nothing and reports whether the first listen worked.
    if (m_pContext)
        return m_nPort != 0;
    m_pContext = new QObject;
    m_pContext->moveToThread(&m_thread);
    m_thread.start();
    // Blocking, so m_nPort is set before it is read below.
    QMetaObject::invokeMethod(
        m_pContext,
        [this] {
            m_pServer = new QTcpServer(m_pContext);
            QObject::connect(m_pServer, &QTcpServer::newConnection, m_pContext,
                             [this] { Accept(); });
            // No port given, so the system picks a free one; a failed listen leaves m_nPort at 0
            // and start returns false.
            if (m_pServer->listen(QHostAddress::LocalHost))
                m_nPort = m_pServer->serverPort();
        },
        Qt::BlockingQueuedConnection);
    return m_nPort != 0;
}

void ControlRelay::Accept()
{
    while (QTcpSocket* pClient = m_pServer->nextPendingConnection()) {
        // With two ports listed, a third connection is aborted.
        if (m_nNext >= m_listPorts.size()) {
            pClient->abort();
            continue;
        }
        // Parented to the client, so it goes when the client does.
        auto* pServer = new QTcpSocket(pClient);
        Pass(pClient, pServer);
        Pass(pServer, pClient);
        // The client says nothing before the server's greeting, which comes once connected.
        pServer->connectToHost(QHostAddress::LocalHost, m_listPorts.at(m_nNext++));
    }
}
