#pragma once

#include "ftp/PeerCertificate.h"

#include <QByteArray>
#include <QString>

class QWidget;

// The console's side of a secured login: whether a server's certificate is accepted (the
// system's trust first, then the user's own, asked for and remembered per host and port), and
// whether a password may go in clear to a server without TLS.
class CSecurityPrompts
{
public:
    enum class Verdict
    {
        Accept,    // the system trusts it, or the user trusted exactly this one before
        AskNew,    // nobody vouches for it yet
        AskChanged // the user trusted another certificate for this host and port
    };
    // `trustedDer`: the certificate trusted for the peer's host and port, or empty.
    static Verdict Judge(const CPeerCertificate& peer, const QByteArray& trustedDer);

    // Judges, asks when it must, and keeps a "trust always". True to go on.
    static bool AcceptCertificate(QWidget* parent, const CPeerCertificate& peer);
    // Asks once per host and port unless the user said not to ask again. True to go on.
    static bool AllowPlainLogin(QWidget* parent, const QString& host, quint16 port);
};
