/*
 * Decides whether a server's certificate, or a login in clear, may go ahead. It uses what
 * CSecuritySettings remembers per host and port, and it asks the user only when that and the
 * system's trust do not settle it. Judge asks nothing and compares certificates by their DER
 * bytes. The two prompts return true to go on and save only the answers meant to last.
 */
#include "console/SecurityPrompts.h"

#include "console/CertificateDlg.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QMessageBox>

CSecurityPrompts::Verdict CSecurityPrompts::Judge(const CPeerCertificate& peer,
                                                  const QByteArray& trustedDer)
{
    const QByteArray der = peer.Leaf().toDer();
    // A stored certificate takes precedence over the system: even a system-trusted certificate
    // that differs from the stored one yields AskChanged.
    if (!trustedDer.isEmpty())
        return trustedDer == der ? Verdict::Accept : Verdict::AskChanged;
    return peer.IsSystemTrusted() ? Verdict::Accept : Verdict::AskNew;
}

bool CSecurityPrompts::AcceptCertificate(QWidget* parent, const CPeerCertificate& peer)
{
    if (peer.IsNull())
        return false;
    const QByteArray trusted = CSecuritySettings::TrustedCertificate(peer.Host(), peer.Port());
    const Verdict verdict = Judge(peer, trusted);
    if (verdict == Verdict::Accept)
        return true;
    // The old certificate is passed only when it has changed, for the dialog to compare; a new one
    // gets an empty array.
    CCertificateDlg dlg(peer, verdict == Verdict::AskChanged ? trusted : QByteArray(), parent);
    dlg.exec();
    switch (dlg.GetAnswer()) {
    case CCertificateDlg::Answer::TrustAlways:
        CSecuritySettings::TrustCertificate(peer.Host(), peer.Port(), peer.Leaf().toDer());
        return true;
    case CCertificateDlg::Answer::TrustOnce:
        return true;
    case CCertificateDlg::Answer::Cancel:
        break;
    }
    // Cancel refuses, as does any answer not handled above.
    return false;
}

bool CSecurityPrompts::AllowPlainLogin(QWidget* parent, const QString& host, quint16 port)
{
    if (CSecuritySettings::PlainLoginAllowed(host, port))
        return true;
    QMessageBox box(QMessageBox::Warning, QObject::tr("不安全的連線"),
                    QObject::tr("伺服器 %1 不支援 FTP over TLS。\n"
                                "若繼續，您的密碼與所有指令都會以未加密的方式傳送。\n"
                                "要以未加密的方式登入嗎？")
                        .arg(host + QLatin1Char(':') + QString::number(port)),
                    QMessageBox::Yes | QMessageBox::No, parent);
    box.setObjectName(QStringLiteral("plainLoginBox"));
    // No is the default, so pressing Enter does not send a password in clear.
    box.setDefaultButton(QMessageBox::No);
    auto* dontAsk = new QCheckBox(QObject::tr("此伺服器不再詢問"), &box);
    dontAsk->setObjectName(QStringLiteral("dontAskAgainCheck"));
    box.setCheckBox(dontAsk);
    if (box.exec() != QMessageBox::Yes)
        return false;
    // The choice is stored only when the user both said Yes and ticked the box.
    if (dontAsk->isChecked())
        CSecuritySettings::AllowPlainLogin(host, port);
    return true;
}
