/*
 * Runs the proxy's TCP server on its own thread. start() launches the thread, creates the server
 * under a context object living there, and blocks on a promise until the port is known. Each
 * connection buffers its request head up to the blank line, records it, answers anything but
 * CONNECT with 403, and otherwise opens an upstream socket and relays bytes both ways. The relayed
 * bytes are recorded too. Recording happens on the worker thread while the test reads from its
 * own, so both sides go through the mutex.
 */
#include "RecordingProxy.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <future>

RecordingProxy::RecordingProxy() : m_pThread(new QThread), m_pContext(new QObject)
{
    // Moved before the thread runs, so every object later parented to the context lives on the
    // worker thread.
    m_pContext->moveToThread(m_pThread);
}

RecordingProxy::~RecordingProxy()
{
    if (m_pThread->isRunning()) {
        // The context and every socket under it go on their own thread, before it ends.
        m_pContext->deleteLater();
        m_pThread->quit();
        m_pThread->wait();
    } else {
        // The thread never started, so no event loop would ever run a deleteLater; delete
        // directly.
        delete m_pContext;
    }
    delete m_pThread;
}

bool RecordingProxy::start()
{
    m_pThread->start();
    std::promise<quint16> listening;
    // Runs on the worker thread; capturing listening by reference holds because get() below blocks
    // until set_value has run.
    QMetaObject::invokeMethod(m_pContext, [this, &listening] {
        auto* server = new QTcpServer(m_pContext);
        if (server->listen(QHostAddress::LocalHost))
            connect(server, &QTcpServer::newConnection, server,
                    [this, server] { onConnection(server); });
        // serverPort() is 0 when listen failed, which makes start() return false.
        listening.set_value(server->serverPort());
    });
    m_nPort = listening.get_future().get();
    return m_nPort != 0;
}

QByteArray RecordingProxy::url() const
{
    return "http://127.0.0.1:" + QByteArray::number(m_nPort);
}

QByteArrayList RecordingProxy::requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_requests;
}

QByteArray RecordingProxy::tunnelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_baTunnelled;
}

void RecordingProxy::record(const QByteArray& head)
{
    const std::lock_guard lock(m_mutex);
    m_requests.append(head);
}

void RecordingProxy::relayed(const QByteArray& bytes)
{
    const std::lock_guard lock(m_mutex);
    m_baTunnelled.append(bytes);
}

void RecordingProxy::onConnection(QTcpServer* server)
{
    while (QTcpSocket* client = server->nextPendingConnection()) {
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        connect(client, &QTcpSocket::readyRead, client, [this, client] {
            if (client->property("tunnel").isValid())
                return; // the tunnel's own handlers relay from here on
            // A head split over several reads is kept in the "head" property until the blank line
            // arrives.
            QByteArray head = client->property("head").toByteArray() + client->readAll();
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                client->setProperty("head", head);
                return;
            }
            // Bytes sent after the head, such as a client's first tunnelled data, are kept and
            // written upstream once it connects.
            const QByteArray rest = head.mid(end + 4);
            head.truncate(end + 4);
            record(head);
            // The request line "CONNECT host:443 HTTP/1.1" splits into words whose second entry is
            // "host:443".
            const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
            if (words.value(0) != "CONNECT" || words.size() < 2) {
                client->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                client->disconnectFromHost();
                return;
            }
            const QByteArray target = words.value(1);
            // Split at the last colon, so "host:443" gives host "host" and port 443.
            const qsizetype colon = target.lastIndexOf(':');
            // Parented to the client, so it is deleted along with the client.
            auto* upstream = new QTcpSocket(client);
            // Set before connecting, so reads arriving meanwhile stay in the client's buffer
            // instead of being parsed as a new head.
            client->setProperty("tunnel", true);
            connect(upstream, &QTcpSocket::connected, client, [this, client, upstream, rest] {
                // Headers such as real proxies add; one looks like the start of a multi-line reply.
                client->write("HTTP/1.1 200 Connection established\r\nVia: 1.1 recording-proxy\r\n"
                              "Set-Cookie: a=b\r\n\r\n");
                upstream->write(rest);
                relayed(rest);
                connect(client, &QTcpSocket::readyRead, upstream, [this, client, upstream] {
                    const QByteArray bytes = client->readAll();
                    relayed(bytes);
                    upstream->write(bytes);
                });
                // Data that arrived before the upstream connected was left unread by the first
                // handler; emitting readyRead hands it to the relay just connected.
                if (client->bytesAvailable() > 0)
                    emit client->readyRead();
            });
            connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
                const QByteArray bytes = upstream->readAll();
                relayed(bytes);
                client->write(bytes);
            });
            connect(upstream, &QTcpSocket::disconnected, client,
                    [client] { client->disconnectFromHost(); });
            connect(client, &QTcpSocket::disconnected, upstream,
                    [upstream] { upstream->disconnectFromHost(); });
            connect(upstream, &QTcpSocket::errorOccurred, client, [client, upstream] {
                // Only a failed connection gets a 502; errors after the tunnel is up are left to
                // the disconnect handlers.
                if (upstream->state() != QAbstractSocket::ConnectedState) {
                    client->write("HTTP/1.1 502 Bad Gateway\r\n\r\n");
                    client->disconnectFromHost();
                }
            });
            upstream->connectToHost(QString::fromLatin1(target.left(colon)),
                                    quint16(target.mid(colon + 1).toUInt()));
        });
    }
}
