#pragma once

#include "ScriptLog.h"
#include "ScriptRunner.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QStringList>

class QThread;

// An FTP server for tests that plays a fixed script on its own thread, so a client that waits
// in nested event loops on the test thread still gets answered.
//
// The script runs for the first control connection only. Later connections are accepted and
// counted, and then left alone: no greeting, nothing read. Every line of the first connection
// is recorded, including those after the script's last step; that connection stays open
// until the client closes it or the server is destroyed.
//
// Waiting steps give up after 10 s (setStepTimeout) and record a failure; so do steps that
// cannot run (no data connection, closed control connection), and the script goes on.
// Steps may also be appended after start(): they run once the earlier ones have.
class ScriptedFtpServer : public QObject
{
    Q_OBJECT
public:
    explicit ScriptedFtpServer(QObject* parent = nullptr);
    ~ScriptedFtpServer() override;

    void setListenAddress(const QHostAddress& address);
    void setStepTimeout(int ms);

    ScriptedFtpServer& reply(const QByteArray& line);
    ScriptedFtpServer& send(const QByteArray& bytes);
    ScriptedFtpServer& expect(const QByteArray& command);
    ScriptedFtpServer& expectAny();
    ScriptedFtpServer& delay(int ms);
    ScriptedFtpServer& closeControl();
    // 227 with h1,h2,h3,h4,p1,p2 on IPv4, 229 with |||port| on IPv6. In a custom format %1 is
    // that text between the brackets, %2 the bare port and %3 the port as "p1,p2".
    ScriptedFtpServer& replyPasv(const QByteArray& format = {});
    // 229 with |||port| whatever the address family, for clients that send EPSV on IPv4.
    ScriptedFtpServer& replyEpsv(const QByteArray& format = {});
    ScriptedFtpServer& acceptData();
    // Connects to the target of the last PORT/EPRT, which must be the client's own address.
    ScriptedFtpServer& connectData();
    ScriptedFtpServer& sendData(const QByteArray& bytes);
    ScriptedFtpServer& closeData();
    ScriptedFtpServer& readDataUntilClosed();

    bool start();
    quint16 port() const;
    QHostAddress address() const;
    // Runs the calling thread's event loop meanwhile, so a client on it can make progress.
    bool waitForScriptEnd(int ms = 5000);

    QList<QByteArray> transcript() const { return m_log.transcript(); }
    // The control connection's bytes exactly as received, line ends included.
    QByteArray rawControlBytes() const { return m_log.rawControlBytes(); }
    QStringList failures() const { return m_log.failures(); }
    QByteArray receivedData() const { return m_log.receivedData(); }
    int connectionCount() const { return m_log.connectionCount(); }
    QHostAddress lastDataPeer() const { return m_log.lastDataPeer(); }

private:
    ScriptedFtpServer& add(ScriptStep::Kind eKind, const QByteArray& arg = {}, int ms = 0);

    ScriptLog m_log;
    ScriptRunner* m_pRunner;
    QThread* m_pThread = nullptr;
    mutable QMutex m_mutex;
    QHostAddress m_addrListen{QHostAddress::LocalHost};
    quint16 m_nPort = 0;
};
