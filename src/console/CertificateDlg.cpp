/*
 * Builds the dialog that asks whether to trust a server certificate the system does not vouch for.
 * The constructor reads the leaf certificate and the checks from the CPeerCertificate. It lists
 * what is wrong above a form with the subject, issuer, validity, host check and fingerprints, and
 * wires each button to Answered, which records the choice and closes the dialog. Whether a
 * previous DER certificate was passed decides the title, icon, wording, the extra fingerprint row
 * and which buttons appear.
 */
#include "console/CertificateDlg.h"

#include "console/DisplayText.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// Builds a name line for the subject, or for the issuer when `issuer` is set, from four fields in
// the fixed order CN, O, OU, C. A field with several values has them joined by ", ", and an empty
// field is left out. So a certificate with only CN "a" and O "b" gives "CN=a, O=b", and one with
// none of the four gives an empty string.
QString Names(const QSslCertificate& certificate, bool issuer)
{
    const auto info = [&](QSslCertificate::SubjectInfo field) {
        const QStringList values =
            issuer ? certificate.issuerInfo(field) : certificate.subjectInfo(field);
        return values.join(QStringLiteral(", "));
    };
    QStringList parts;
    for (const auto& [field, label] : {std::pair{QSslCertificate::CommonName, "CN"},
                                       std::pair{QSslCertificate::Organization, "O"},
                                       std::pair{QSslCertificate::OrganizationalUnitName, "OU"},
                                       std::pair{QSslCertificate::CountryName, "C"}}) {
        const QString value = info(field);
        if (!value.isEmpty())
            parts.append(QLatin1String(label) + QLatin1Char('=') + value);
    }
    return parts.join(QStringLiteral(", "));
}

QString Fingerprint(const QByteArray& hex)
{
    // Two lines of 16 bytes, so that it can be compared by eye.
    QString text = QString::fromLatin1(hex);
    // Only text longer than 48 characters is split, with the newline at index 48; shorter text
    // stays on one line.
    if (text.size() > 48)
        text.insert(48, QLatin1Char('\n'));
    return text;
}

QLabel* Value(const QString& text, QWidget* parent, bool mono = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Monospaced values are not wrapped, so a fingerprint breaks only at the newline Fingerprint
    // put in.
    label->setWordWrap(!mono);
    if (mono) {
        QFont font(QStringLiteral("monospace"));
        font.setStyleHint(QFont::Monospace);
        label->setFont(font);
    }
    return label;
}

} // namespace

CCertificateDlg::CCertificateDlg(const CPeerCertificate& peer, const QByteArray& previousDer,
                                 QWidget* parent)
    : QDialog(parent), m_bChanged(!previousDer.isEmpty())
{
    setObjectName(QStringLiteral("certificateDialog"));
    const QSslCertificate leaf = peer.Leaf();
    const QString where = peer.Host() + QLatin1Char(':') + QString::number(peer.Port());
    setWindowTitle(m_bChanged ? tr("伺服器憑證已變更") : tr("伺服器憑證"));

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    const QStyle::StandardPixmap pixmap =
        m_bChanged ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion;
    icon->setPixmap(style()->standardIcon(pixmap).pixmap(32, 32));
    top->addWidget(icon, 0, Qt::AlignTop);

    QStringList reasons;
    if (m_bChanged) {
        reasons << tr("警告：伺服器 %1 出示的憑證與您先前信任的憑證不同。").arg(where)
                << tr("這可能是伺服器更換了憑證，也可能是有人正在攔截連線。除非您確知憑證已更換，"
                      "否則請不要連線。");
    } else {
        reasons << tr("無法確認伺服器 %1 的身分：系統不信任它的憑證。").arg(where);
    }
    // These checks are added in both cases, so a changed certificate that has also expired shows
    // both reasons.
    if (peer.IsExpired())
        reasons << tr("此憑證已過期。");
    if (peer.IsNotYetValid())
        reasons << tr("此憑證尚未生效。");
    if (peer.IsHostMismatch())
        reasons << tr("此憑證不是發給 %1 的（主機名稱不符）。").arg(peer.Host());
    if (leaf.isSelfSigned())
        reasons << tr("此憑證為自行簽署，沒有憑證機構為它擔保。");
    auto* heading = new QLabel(reasons.join(QLatin1Char('\n')), this);
    heading->setObjectName(QStringLiteral("reasonLabel"));
    heading->setWordWrap(true);
    top->addWidget(heading, 1);
    layout->addLayout(top);

    auto* form = new QFormLayout;
    const auto date = [](const QDateTime& when) {
        // Dates are shown in local time and always in the Taiwan Chinese format, whatever the
        // system locale is.
        return DisplayText::ShortDateTime(when.toLocalTime(),
                                          QLocale(QLocale::Chinese, QLocale::Taiwan));
    };
    form->addRow(tr("主體："), Value(Names(leaf, false), this));
    form->addRow(tr("簽發者："), Value(Names(leaf, true), this));
    form->addRow(
        tr("有效期間："),
        Value(tr("%1 至 %2").arg(date(leaf.effectiveDate()), date(leaf.expiryDate())), this));
    form->addRow(tr("主機名稱檢查："),
                 Value(peer.IsHostMismatch() ? tr("不符：憑證不是發給 %1 的").arg(peer.Host())
                                             : tr("相符 (%1)").arg(peer.Host()),
                       this));
    if (m_bChanged) {
        // The previously trusted certificate is rebuilt from its DER bytes only to show its
        // fingerprint beside the new one.
        const QSslCertificate previous(previousDer, QSsl::Der);
        QLabel* old = Value(Fingerprint(CPeerCertificate::Sha256Fingerprint(previous)), this, true);
        old->setObjectName(QStringLiteral("previousFingerprintLabel"));
        form->addRow(tr("先前信任的 SHA-256 指紋："), old);
    }
    QLabel* now = Value(Fingerprint(peer.Sha256Fingerprint()), this, true);
    now->setObjectName(QStringLiteral("fingerprintLabel"));
    form->addRow(m_bChanged ? tr("新的 SHA-256 指紋：") : tr("SHA-256 指紋："), now);
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    // A changed certificate offers no "trust once", only refusing or trusting it for good. In both
    // cases the refusing button is the default and has focus, so Enter never accepts.
    if (m_bChanged) {
        QPushButton* stay = buttons->addButton(tr("不要連線"), QDialogButtonBox::RejectRole);
        stay->setObjectName(QStringLiteral("dontConnectButton"));
        QPushButton* trust =
            buttons->addButton(tr("信任新憑證並連線"), QDialogButtonBox::AcceptRole);
        trust->setObjectName(QStringLiteral("trustNewButton"));
        stay->setDefault(true);
        stay->setFocus();
        connect(trust, &QPushButton::clicked, this, [this] { Answered(Answer::TrustAlways); });
        connect(stay, &QPushButton::clicked, this, [this] { Answered(Answer::Cancel); });
    } else {
        QPushButton* always = buttons->addButton(tr("永遠信任"), QDialogButtonBox::AcceptRole);
        always->setObjectName(QStringLiteral("trustAlwaysButton"));
        QPushButton* once = buttons->addButton(tr("僅信任這一次"), QDialogButtonBox::AcceptRole);
        once->setObjectName(QStringLiteral("trustOnceButton"));
        QPushButton* cancel = buttons->addButton(tr("取消"), QDialogButtonBox::RejectRole);
        cancel->setObjectName(QStringLiteral("cancelButton"));
        cancel->setDefault(true);
        cancel->setFocus();
        connect(always, &QPushButton::clicked, this, [this] { Answered(Answer::TrustAlways); });
        connect(once, &QPushButton::clicked, this, [this] { Answered(Answer::TrustOnce); });
        connect(cancel, &QPushButton::clicked, this, [this] { Answered(Answer::Cancel); });
    }
    layout->addWidget(buttons);
    setMinimumWidth(460);
}

// Stores the choice before closing, so GetAnswer can read it after exec returns. Closing with
// Escape or the window's close button skips this method and keeps the initial Cancel.
void CCertificateDlg::Answered(Answer answer)
{
    m_eAnswer = answer;
    if (answer == Answer::Cancel)
        reject();
    else
        accept();
}
