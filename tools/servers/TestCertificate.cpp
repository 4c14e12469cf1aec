/*
 * Makes a self-signed certificate and its unencrypted private key as cert.pem and key.pem in a
 * given folder, by running an external program and waiting up to 60 s for it. Make runs openssl
 * req. MakeExpired runs a short Python script built on OpenSSL.crypto, because its validity has to
 * start in the past. Both set the file paths before anything runs, so CertFile() and KeyFile()
 * name the intended files even after a failure. On failure, both put the program's merged output
 * in Error().
 */
#include "TestCertificate.h"

#include <QDir>
#include <QProcess>

bool CTestCertificate::Make(const QString& dir, const QString& commonName,
                            const QStringList& altNames, int days)
{
    m_strCert = QDir(dir).filePath(QStringLiteral("cert.pem"));
    m_strKey = QDir(dir).filePath(QStringLiteral("key.pem"));
    // -nodes leaves key.pem unencrypted, so a server can load it without a passphrase; -subj
    // supplies the subject so openssl asks nothing on a terminal.
    QStringList arguments{QStringLiteral("req"),
                          QStringLiteral("-x509"),
                          QStringLiteral("-newkey"),
                          QStringLiteral("rsa:2048"),
                          QStringLiteral("-nodes"),
                          QStringLiteral("-keyout"),
                          m_strKey,
                          QStringLiteral("-out"),
                          m_strCert,
                          QStringLiteral("-days"),
                          QString::number(days),
                          QStringLiteral("-subj"),
                          QStringLiteral("/CN=") + commonName};
    if (!altNames.isEmpty())
        arguments << QStringLiteral("-addext")
                  << QStringLiteral("subjectAltName=") + altNames.join(QLatin1Char(','));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"), arguments);
    // A timeout, a crash and a nonzero exit all count as failure; with merged channels, readAll()
    // holds both the output and the errors.
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_strError = QStringLiteral("openssl req failed: ") + QString::fromUtf8(openssl.readAll());
        return false;
    }
    return true;
}

bool CTestCertificate::MakeExpired(const QString& dir, const QString& commonName)
{
    m_strCert = QDir(dir).filePath(QStringLiteral("cert.pem"));
    m_strKey = QDir(dir).filePath(QStringLiteral("key.pem"));
    // The certificate is valid from 30 days (30 × 86400 s) before now until one day before now,
    // self-issued and signed with its own new key. sys.argv[1] is the common name; argv[2] and
    // argv[3] are the certificate and key paths.
    static const char kScript[] =
        "import sys\n"
        "from OpenSSL import crypto\n"
        "key = crypto.PKey()\n"
        "key.generate_key(crypto.TYPE_RSA, 2048)\n"
        "cert = crypto.X509()\n"
        "cert.get_subject().CN = sys.argv[1]\n"
        "cert.set_serial_number(1)\n"
        "cert.gmtime_adj_notBefore(-30 * 86400)\n"
        "cert.gmtime_adj_notAfter(-86400)\n"
        "cert.set_issuer(cert.get_subject())\n"
        "cert.set_pubkey(key)\n"
        "cert.sign(key, 'sha256')\n"
        "open(sys.argv[2], 'wb').write(crypto.dump_certificate(crypto.FILETYPE_PEM, cert))\n"
        "open(sys.argv[3], 'wb').write(crypto.dump_privatekey(crypto.FILETYPE_PEM, key))\n";
    QProcess python;
    python.setProcessChannelMode(QProcess::MergedChannels);
    // -W ignore keeps Python warnings out of the output that Error() would otherwise carry.
    python.start(qEnvironmentVariable("COPPICE_PYTHON", QStringLiteral("/usr/bin/python3")),
                 {QStringLiteral("-W"), QStringLiteral("ignore"), QStringLiteral("-c"),
                  QString::fromLatin1(kScript), commonName, m_strCert, m_strKey});
    if (!python.waitForFinished(60000) || python.exitStatus() != QProcess::NormalExit ||
        python.exitCode() != 0) {
        m_strError = QStringLiteral("cannot make an expired certificate: ") +
                     QString::fromUtf8(python.readAll());
        return false;
    }
    return true;
}
