/*
 * Builds a four-field IPv4 entry from borderless line edits with dot labels between them, drawn
 * inside one shared frame. Each field's textEdited signal goes to OnFieldEdited, which strips
 * non-digits through PutDigits, caps a field at three digits and 255, spills extra digits into the
 * next field and moves focus on. The event filter handles '.', Backspace and the arrow keys across
 * field boundaries, and resizeEvent re-runs LayoutFields so the fields share the width.
 */
#include "admin/IpAddressEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

constexpr int kMaxDigits = 3;
constexpr int kMaxValue = 255;

bool IsDigit(QChar ch)
{
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// Keeps only ASCII digits in order, so "1a2" gives "12" and "" gives "".
QString DigitsOf(const QString& text)
{
    QString digits;
    for (QChar ch : text) {
        if (IsDigit(ch))
            digits += ch;
    }
    return digits;
}

} // namespace

CIpAddressEdit::CIpAddressEdit(QWidget* parent) : QWidget(parent)
{
    for (int i = 0; i < kFields; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("ipField%1").arg(i));
        edit->setFrame(false);
        edit->setAlignment(Qt::AlignCenter);
        edit->setInputMethodHints(Qt::ImhDigitsOnly);
        // Tab leaves the whole control; the fields after the first are reached from inside.
        edit->setFocusPolicy(i == 0 ? Qt::StrongFocus : Qt::ClickFocus);
        edit->installEventFilter(this);
        // textEdited fires only for user edits, not for setText, so fields filled by PutDigits do
        // not re-enter here.
        connect(edit, &QLineEdit::textEdited, this, [this, i] { OnFieldEdited(i); });
        m_fields[size_t(i)] = edit;
        if (i + 1 < kFields) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            m_dots[size_t(i)] = dot;
        }
    }
    setFocusProxy(m_fields[0]);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int CIpAddressEdit::Field(int nIndex) const
{
    if (nIndex < 0 || nIndex >= kFields)
        return 0;
    const QString text = m_fields[size_t(nIndex)]->text();
    return text.isEmpty() ? 0 : qMin(text.toInt(), kMaxValue);
}

// Clamps the value, so 300 becomes 255 and -5 becomes 0; an index outside 0 to 3 is ignored.
void CIpAddressEdit::SetField(int nIndex, int nValue)
{
    if (nIndex >= 0 && nIndex < kFields)
        m_fields[size_t(nIndex)]->setText(QString::number(qBound(0, nValue, kMaxValue)));
}

QString CIpAddressEdit::Address() const
{
    return QStringLiteral("%1.%2.%3.%4").arg(Field(0)).arg(Field(1)).arg(Field(2)).arg(Field(3));
}

// Missing parts clear the remaining fields and parts past the fourth are ignored, so "10.1" gives
// 10, 1 and two empty fields.
void CIpAddressEdit::SetAddress(const QString& strAddress)
{
    const QStringList parts = strAddress.split(QLatin1Char('.'));
    for (int i = 0; i < kFields; ++i)
        PutDigits(i, i < parts.size() ? parts[i] : QString());
}

void CIpAddressEdit::ClearAddress()
{
    for (QLineEdit* edit : m_fields)
        edit->clear();
}

bool CIpAddressEdit::IsBlank() const
{
    for (QLineEdit* edit : m_fields) {
        if (!edit->text().isEmpty())
            return false;
    }
    return true;
}

bool CIpAddressEdit::IsComplete() const
{
    for (QLineEdit* edit : m_fields) {
        if (edit->text().isEmpty())
            return false;
    }
    return true;
}

int CIpAddressEdit::IndexOf(QObject* object) const
{
    for (int i = 0; i < kFields; ++i) {
        if (m_fields[size_t(i)] == object)
            return i;
    }
    return -1;
}

// Example: "25699" keeps "256", which exceeds 255 and becomes "255", and "99" is returned. The
// text is set only when it differs, because setText moves the cursor to the end.
QString CIpAddressEdit::PutDigits(int nIndex, const QString& strText)
{
    const QString digits = DigitsOf(strText);
    QString fit = digits.left(kMaxDigits);
    if (fit.toInt() > kMaxValue)
        fit = QString::number(kMaxValue);
    QLineEdit* edit = m_fields[size_t(nIndex)];
    if (edit->text() != fit)
        edit->setText(fit);
    return digits.mid(kMaxDigits);
}

void CIpAddressEdit::FocusField(int nIndex, bool bSelectAll, bool bAtEnd)
{
    QLineEdit* edit = m_fields[size_t(nIndex)];
    edit->setFocus(Qt::OtherFocusReason);
    if (bSelectAll)
        edit->selectAll();
    else
        edit->setCursorPosition(bAtEnd ? int(edit->text().size()) : 0);
}

void CIpAddressEdit::OnFieldEdited(int nIndex)
{
    QLineEdit* edit = m_fields[size_t(nIndex)];
    const QString text = edit->text();

    // A dotted address pasted here fills this field and the ones after it.
    if (text.contains(QLatin1Char('.'))) {
        const QStringList parts = text.split(QLatin1Char('.'));
        int nLast = nIndex;
        for (int k = 0; k < parts.size() && nIndex + k < kFields; ++k) {
            PutDigits(nIndex + k, parts[k]);
            nLast = nIndex + k;
        }
        FocusField(nLast, false, true);
        return;
    }

    // PutDigits removes each non-digit before the cursor, so the cursor moves back one per such
    // character: "1a2" with the cursor at 3 leaves "12" with it at 2.
    int nCursor = edit->cursorPosition();
    for (int j = 0; j < qMin(nCursor, int(text.size())); ++j) {
        if (!IsDigit(text[j]))
            --nCursor;
    }
    const QString rest = PutDigits(nIndex, text);
    edit->setCursorPosition(qMin(nCursor, int(edit->text().size())));
    if (nIndex + 1 >= kFields)
        return;
    if (!rest.isEmpty()) {
        // Digits beyond the third run on into the next field.
        m_fields[size_t(nIndex + 1)]->setText(rest);
        FocusField(nIndex + 1, false, true);
        OnFieldEdited(nIndex + 1);
    } else if (edit->text().size() == kMaxDigits && edit->cursorPosition() == kMaxDigits) {
        FocusField(nIndex + 1, true, false);
    }
}

bool CIpAddressEdit::eventFilter(QObject* watched, QEvent* event)
{
    const int nIndex = IndexOf(watched);
    if (nIndex < 0)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        update(); // the frame shows the focus of any field
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;

    const auto* key = static_cast<QKeyEvent*>(event);
    QLineEdit* edit = m_fields[size_t(nIndex)];
    const bool bAtStart = !edit->hasSelectedText() && edit->cursorPosition() == 0;
    const bool bAtEnd = !edit->hasSelectedText() && edit->cursorPosition() == edit->text().size();
    // A typed '.' is always consumed, so dots never enter a field by typing; only pasted text
    // reaches the dotted branch of OnFieldEdited.
    if (key->text() == QLatin1String(".")) {
        // An empty field keeps the focus, so "192.168..." typed after a third digit has
        // already moved on does not skip a field.
        if (nIndex + 1 < kFields && !edit->text().isEmpty())
            FocusField(nIndex + 1, true, false);
        return true;
    }
    // Keys with Ctrl, Alt or Meta pass through to the line edit unchanged.
    if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
        return false;
    switch (key->key()) {
    // At the start of a field both keys move to the end of the previous field and are consumed, so
    // Backspace deletes nothing there.
    case Qt::Key_Backspace:
    case Qt::Key_Left:
        if (bAtStart && nIndex > 0) {
            FocusField(nIndex - 1, false, true);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (bAtEnd && nIndex + 1 < kFields) {
            FocusField(nIndex + 1, false, false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

QSize CIpAddressEdit::sizeHint() const
{
    const int nFrame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QFontMetrics metrics = fontMetrics();
    const int nField = metrics.horizontalAdvance(QStringLiteral("0000"));
    const int nDot = metrics.horizontalAdvance(QLatin1Char('.')) + 4;
    return QSize(2 * nFrame + kFields * nField + (kFields - 1) * nDot,
                 2 * nFrame + metrics.height() + 2);
}

void CIpAddressEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutFields();
}

void CIpAddressEdit::LayoutFields()
{
    const int nFrame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QRect inner = rect().adjusted(nFrame, nFrame, -nFrame, -nFrame);
    const int nDot = fontMetrics().horizontalAdvance(QLatin1Char('.')) + 4;
    // Integer division leaves up to three spare pixels at the right; an inner width of 200 with
    // 8-pixel dots gives fields of (200 - 24) / 4 = 44.
    const int nField = qMax(0, (inner.width() - (kFields - 1) * nDot) / kFields);
    int x = inner.left();
    for (int i = 0; i < kFields; ++i) {
        m_fields[size_t(i)]->setGeometry(x, inner.top(), nField, inner.height());
        x += nField;
        if (i + 1 < kFields) {
            m_dots[size_t(i)]->setGeometry(x, inner.top(), nDot, inner.height());
            x += nDot;
        }
    }
}

// The fields draw no frame of their own, so one sunken line-edit panel is drawn behind them,
// showing focus when any field has it.
void CIpAddressEdit::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionFrame option;
    option.initFrom(this);
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    for (QLineEdit* edit : m_fields) {
        if (edit->hasFocus())
            option.state |= QStyle::State_HasFocus;
    }
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}
