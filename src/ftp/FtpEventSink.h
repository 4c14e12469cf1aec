#pragma once

#include "ftp/PeerCertificate.h"

#include <QByteArray>

// Event kinds of CFtpClient::NotifyEventSink; kind n goes to slot n of the sink.
enum FtpEventKind
{
    FTP_EVENT_COMMAND = 0,
    FTP_EVENT_REPLY = 1,
    FTP_EVENT_LISTING = 2,
    FTP_EVENT_ERROR = 3,
};

// Receiver of everything the FTP client sends, receives and fails at. Texts are the raw bytes
// of the wire (commands already masked); the receiver decides how to decode them.
class CFtpEventSink
{
public:
    virtual ~CFtpEventSink() = default;

    virtual void OnCommand(const QByteArray& text) { Q_UNUSED(text); }
    virtual void OnReply(const QByteArray& text) { Q_UNUSED(text); }
    virtual void OnListing(const QByteArray& text) { Q_UNUSED(text); }
    virtual void OnError(const QByteArray& text) { Q_UNUSED(text); }
    virtual void OnConnected() {}
    virtual void OnDisconnected() {}
    // A failure the user must acknowledge, beyond its line in the log.
    virtual void OnAlert(const QByteArray& text) { Q_UNUSED(text); }
    // Whether to go on with the server behind this certificate. Asked after the handshake and
    // before anything secret is sent. Without an owner's say, only what the system trusts.
    virtual bool OnCertificate(const CPeerCertificate& peer) { return peer.IsSystemTrusted(); }
    // The server refused AUTH TLS under "if available": whether to log in in clear.
    virtual bool OnPlainFallback(const QString& host, quint16 port)
    {
        Q_UNUSED(host);
        Q_UNUSED(port);
        return true;
    }
};
