#pragma once

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslError>
#include <QString>

// The certificate a server presented, with what the system's trust store and the host name
// check found wrong with it. Handed to the owner, which decides whether to go on.
class CPeerCertificate
{
public:
    CPeerCertificate() = default;
    CPeerCertificate(QString host, quint16 port, QList<QSslCertificate> chain);

    const QString& Host() const { return m_strHost; }
    quint16 Port() const { return m_nPort; }
    const QList<QSslCertificate>& Chain() const { return m_chain; }
    QSslCertificate Leaf() const { return m_chain.value(0); }
    bool IsNull() const { return m_chain.isEmpty(); }
    // Empty: the system trusts it for this host.
    const QList<QSslError>& Errors() const { return m_errors; }
    bool IsSystemTrusted() const { return !IsNull() && m_errors.isEmpty(); }
    bool IsExpired() const;
    bool IsNotYetValid() const;
    bool IsHostMismatch() const;

    // "AB:CD:..." over the DER form.
    QByteArray Sha256Fingerprint() const { return Sha256Fingerprint(Leaf()); }
    static QByteArray Sha256Fingerprint(const QSslCertificate& certificate);
    // "sha256//" and the base64 SHA-256 of the public key (its SubjectPublicKeyInfo), the
    // form libcurl pins.
    QByteArray PublicKeyPin() const { return PublicKeyPin(Leaf()); }
    static QByteArray PublicKeyPin(const QSslCertificate& certificate);

private:
    bool HasError(QSslError::SslError error) const;

    QString m_strHost;
    quint16 m_nPort = 0;
    QList<QSslCertificate> m_chain;
    QList<QSslError> m_errors;
};
