#pragma once

#include <QList>
#include <QThread>

class QObject;
class QTcpServer;

// Hands each control connection it accepts on loopback, byte for byte, to the next of a list of
// scripted servers, so that a transfer which connects again (to clean up after a cancel) meets
// a script there too. Data connections go to the servers directly. Runs on a thread of its own,
// as the scripted servers do, so a test may block while a transfer runs.
class ControlRelay
{
public:
    explicit ControlRelay(const QList<quint16>& listPorts);
    ~ControlRelay();
    ControlRelay(const ControlRelay&) = delete;
    ControlRelay& operator=(const ControlRelay&) = delete;

    bool start();
    quint16 port() const { return m_nPort; }

private:
    void Accept(); // on the relay's thread

    const QList<quint16> m_listPorts;
    QThread m_thread;
    QObject* m_pContext = nullptr; // lives on m_thread and owns the sockets
    QTcpServer* m_pServer = nullptr;
    quint16 m_nPort = 0;
    int m_nNext = 0;
};
