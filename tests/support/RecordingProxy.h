#pragma once

#include <QByteArrayList>
#include <QObject>

#include <mutex>

class QThread;
class QTcpServer;

// An HTTP proxy on loopback for tests, on a thread of its own. It records every request's
// header block as received, tunnels CONNECT requests to their target and refuses everything
// else with 403, so a client that would send its request (and anything in its URL) to the
// proxy itself is seen doing so.
class RecordingProxy : public QObject
{
    Q_OBJECT
public:
    RecordingProxy();
    ~RecordingProxy() override;

    bool start();
    quint16 port() const { return m_nPort; }
    // "http://127.0.0.1:port", for proxy settings.
    QByteArray url() const;
    QByteArrayList requests() const;
    // Bytes that went through the tunnels in either direction.
    QByteArray tunnelled() const;

private:
    void onConnection(QTcpServer* server);
    void record(const QByteArray& head);
    void relayed(const QByteArray& bytes);

    QThread* m_pThread;
    QObject* m_pContext; // lives on m_pThread
    // Standard locks, not Qt's: a thread sanitizer sees through them.
    mutable std::mutex m_mutex;
    QByteArrayList m_requests;
    QByteArray m_baTunnelled;
    quint16 m_nPort = 0; // written before start() returns
};
