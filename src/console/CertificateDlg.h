#pragma once

#include "ftp/PeerCertificate.h"

#include <QDialog>

class QPushButton;

// Shows a server certificate that the system does not vouch for: subject, issuer, validity,
// the host name check and the SHA-256 fingerprint, and what is wrong with it (self-signed,
// expired, not yet valid, issued for another host). As a warning about a changed certificate
// it shows the trusted fingerprint beside the new one, and "don't connect" is the default.
class CCertificateDlg : public QDialog
{
    Q_OBJECT

public:
    enum class Answer
    {
        Cancel,
        TrustOnce,
        TrustAlways
    };

    // `previousDer` empty: a certificate seen for the first time; otherwise the one trusted so
    // far for this host and port.
    CCertificateDlg(const CPeerCertificate& peer, const QByteArray& previousDer,
                    QWidget* parent = nullptr);

    Answer GetAnswer() const { return m_eAnswer; }
    bool IsChangeWarning() const { return m_bChanged; }

private:
    void Answered(Answer answer);

    Answer m_eAnswer = Answer::Cancel;
    bool m_bChanged = false;
};
