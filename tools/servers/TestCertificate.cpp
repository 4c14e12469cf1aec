#include "TestCertificate.h"

#include <QDir>
#include <QProcess>

bool CTestCertificate::Make(const QString& dir, const QString& commonName,
                            const QStringList& altNames, int days)
{
    m_strCert = QDir(dir).filePath(QStringLiteral("cert.pem"));
    m_strKey = QDir(dir).filePath(QStringLiteral("key.pem"));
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
    if (!openssl.waitForFinished(60000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_strError = QStringLiteral("openssl req failed: ") + QString::fromUtf8(openssl.readAll());
        return false;
    }
    return true;
}
