#pragma once

#include <QByteArray>
#include <QString>

// The connection security choice and the user's trust decisions, in the default QSettings:
// "Settings/Security" (0 require TLS, 1 TLS if available, 2 plain; a new installation
// requires TLS), the certificates trusted per host and port (group "TrustedCertificates",
// DER in base64; certificates are public), and the hosts the user let log in in clear
// without asking again (group "PlainLoginAllowed").
class CSecuritySettings
{
public:
    static constexpr int kRequireTls = 0;
    static constexpr int kTlsIfAvailable = 1;
    static constexpr int kPlain = 2;

    static int LoadSecurity();
    static void SaveSecurity(int security);

    // The DER form of the certificate trusted for host:port; empty when none is.
    static QByteArray TrustedCertificate(const QString& host, quint16 port);
    static void TrustCertificate(const QString& host, quint16 port, const QByteArray& der);

    static bool PlainLoginAllowed(const QString& host, quint16 port);
    static void AllowPlainLogin(const QString& host, quint16 port);

private:
    // host:port as a settings key: '/' and '\\' would make groups, so it is percent-encoded.
    static QString Key(const QString& host, quint16 port);
};
