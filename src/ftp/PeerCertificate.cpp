/*
 * Holds a server's certificate chain together with the errors that QSslCertificate::verify reports
 * against the system trust store and the host name. The errors are computed once, in the
 * constructor. Fingerprints and pins are derived from the leaf.
 */
#include "ftp/PeerCertificate.h"

#include <QCryptographicHash>
#include <QSslKey>

CPeerCertificate::CPeerCertificate(QString host, quint16 port, QList<QSslCertificate> chain)
    : m_strHost(std::move(host)), m_nPort(port), m_chain(std::move(chain))
{
    // An empty chain is not verified and so has no errors; IsSystemTrusted still refuses it
    // through IsNull.
    if (!m_chain.isEmpty())
        m_errors = QSslCertificate::verify(m_chain, m_strHost);
}

bool CPeerCertificate::HasError(QSslError::SslError error) const
{
    for (const QSslError& e : m_errors) {
        if (e.error() == error)
            return true;
    }
    return false;
}

bool CPeerCertificate::IsExpired() const
{
    // The leaf's dates are also compared with the current UTC time, so the answer does not depend
    // on which errors verify listed.
    return HasError(QSslError::CertificateExpired) ||
           (!IsNull() && Leaf().expiryDate() < QDateTime::currentDateTimeUtc());
}

bool CPeerCertificate::IsNotYetValid() const
{
    return HasError(QSslError::CertificateNotYetValid) ||
           (!IsNull() && Leaf().effectiveDate() > QDateTime::currentDateTimeUtc());
}

bool CPeerCertificate::IsHostMismatch() const
{
    return HasError(QSslError::HostNameMismatch);
}

QByteArray CPeerCertificate::Sha256Fingerprint(const QSslCertificate& certificate)
{
    if (certificate.isNull())
        return {};
    return certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper();
}

QByteArray CPeerCertificate::PublicKeyPin(const QSslCertificate& certificate)
{
    const QByteArray spki = certificate.publicKey().toDer();
    if (spki.isEmpty())
        return {};
    return "sha256//" + QCryptographicHash::hash(spki, QCryptographicHash::Sha256).toBase64();
}
