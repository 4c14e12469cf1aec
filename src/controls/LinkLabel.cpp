#include "controls/LinkLabel.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

CLinkLabel::CLinkLabel(QWidget* parent) : CLinkLabel(QString(), parent) {}

CLinkLabel::CLinkLabel(const QString& text, QWidget* parent, const QString& address)
    : QLabel(text, parent), m_strAddress(address)
{
    setTextFormat(Qt::PlainText);
    // From the top, as static text is laid out: a label only a little taller than its font
    // would otherwise push the underline below its bottom edge.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setCursor(Qt::PointingHandCursor);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(kLinkColor));
    setPalette(palette);
    Underline();
}

void CLinkLabel::Underline()
{
    if (font().underline())
        return;
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
}

void CLinkLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // A font given later (the dialog's, inherited or set) is underlined as well.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ParentChange)
        Underline();
}

void CLinkLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (m_strAddress.isEmpty())
            m_strAddress = text();
        // Failure is the desktop's to show; the label stays as it is.
        QDesktopServices::openUrl(QUrl::fromUserInput(m_strAddress));
    }
    QLabel::mousePressEvent(event);
}
