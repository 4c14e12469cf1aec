#pragma once

#include "ftp/FtpReply.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <vector>

class QEventLoop;
class QSslSocket;

// The FTP control connection: connect, send a command line, read reply lines and whole
// replies within their deadlines and bounds, close. Every wait, the data connection's too, is
// a nested event loop run here, so that one count says whether an operation waits and one
// call ends every wait. The socket stays inside, so that it can become an encrypted one
// without the commands noticing.
// Why the last connection attempt failed, for a message that tells the cases apart.
enum class ConnectFailure
{
    None,
    Refused,      // nothing listens on that port
    HostNotFound, // the name does not resolve
    TimedOut,     // no answer within the time-out
    Other,
};

class CControlConnection : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultTimeout = 10000;        // ms for one reply line
    static constexpr int kDefaultOverallTimeout = 60000; // ms for a whole reply
    static constexpr qsizetype kMaxReplyLine = 65536;    // longer lines end the session
    // A reply larger than either of these ends the session.
    static constexpr qsizetype kMaxReplyBytes = 8 * 1024 * 1024;
    static constexpr qsizetype kMaxReplyLines = 100000;

    enum class SendResult
    {
        Sent,
        Failed, // something may have reached the server, so a reply may still come
        Refused // nothing went on the wire
    };

    // Takes every event (an FtpEventKind and its text) the connection reports.
    using Reporter = std::function<void(int kind, const QByteArray& text)>;
    // Runs once the session has ended, after the close is reported and the socket closed.
    using ClosedHandler = std::function<void()>;

    CControlConnection(Reporter report, ClosedHandler closed, QObject* parent = nullptr);
    ~CControlConnection() override;

    void SetTimeout(int ms) { m_nTimeout = ms; }
    int Timeout() const { return m_nTimeout; }
    void SetOverallTimeout(int ms) { m_nOverallTimeout = ms; }
    int OverallTimeout() const { return m_nOverallTimeout; }

    // Connected, and its close not yet handled.
    bool IsOpen() const { return m_bOpen; }
    bool IsWaiting() const { return m_nWaitDepth > 0; }
    // From an abort until the operation it ended has unwound.
    bool IsAborted() const { return m_bAborted; }
    QHostAddress PeerAddress() const;
    QHostAddress LocalAddress() const;

    // Closes what was open and connects within the line timeout; then drains the events
    // that came meanwhile once.
    bool Connect(const QString& host, quint16 port);
    ConnectFailure LastConnectFailure() const { return m_connectFailure; }
    // Turns the open connection into a TLS one (the client's side of it) within the line
    // timeout. The server's certificate is only requested here; judging it is the caller's.
    // False, with the reason in TlsError(), when the handshake fails or the session ends.
    bool StartTls(const QString& peerName);
    bool IsEncrypted() const;
    QString TlsError() const { return m_strTlsError; }
    // The server's certificate chain, leaf first.
    QList<QSslCertificate> PeerChain() const;
    // "TLSv1.3, TLS_AES_256_GCM_SHA384"
    QByteArray TlsDescription() const;
    // What a data connection of this session starts its TLS from: the control connection's
    // session, so that the data connection resumes it (servers insist), and its peer name.
    // Under TLS 1.3 the session ticket comes after the handshake; any reply read after it
    // has brought it in.
    QSslConfiguration DataTlsConfiguration() const;
    QString PeerName() const { return m_strPeerName; }

    // Sends the line and its CR LF, and reports it with passwords masked.
    SendResult SendLine(const QByteArray& line);
    // One line without its line end and carriage returns. False when none came in time, or
    // when the session ended; a line over kMaxReplyLine ends the session.
    bool ReadLine(QByteArray& line, QDeadlineTimer overall);
    // The lines of one reply, within the overall deadline and the reply bounds.
    FtpReply ReadReply();
    // Reports the close, closes the socket and runs the closed handler; once per session.
    void EndSession();
    // Closes the socket quietly.
    void Close();
    // Quits every wait; the operation that waited unwinds quietly (see IsAborted).
    void QuitWaits();
    void PumpEvents();
    // Runs a nested event loop until `arm` wires a signal to quit it, the deadline passes, the
    // server closes the session or QuitWaits() is called.
    void Wait(QDeadlineTimer deadline, const std::function<void(QEventLoop&)>& arm);

Q_SIGNALS:
    // True while an operation waits for the network.
    void waitingChanged(bool waiting);

private:
    void OnDisconnected();
    void EndAbortWhenIdle();
    void EndBrokenReply(const QByteArray& reason);

    Reporter m_report;
    ClosedHandler m_closed;
    void NewSocket();

    QSslSocket* m_pSocket = nullptr;
    QString m_strPeerName;
    QString m_strTlsError;
    int m_nTimeout = kDefaultTimeout;
    int m_nOverallTimeout = kDefaultOverallTimeout;
    bool m_bOpen = false;
    bool m_bReading = false; // the reader handles a close itself
    int m_nWaitDepth = 0;
    std::vector<QEventLoop*> m_waits; // innermost last
    bool m_bAborted = false;
    ConnectFailure m_connectFailure = ConnectFailure::None;
    bool m_bReplyBroken = false; // the reply being read broke a bound and ended the session
};
