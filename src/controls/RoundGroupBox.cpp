#include "controls/RoundGroupBox.h"

#include <QPainter>
#include <QPainterPath>

CRoundGroupBox::CRoundGroupBox(QWidget* parent) : CRoundGroupBox(QString(), parent) {}

CRoundGroupBox::CRoundGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

int CRoundGroupBox::FrameTop() const
{
    return 1 + fontMetrics().height() / 2;
}

QRect CRoundGroupBox::CaptionRect() const
{
    // The text starts 9 pixels in and is measured at its full width, even past the box's edge.
    const QRect room(9, 1, qMax(0, width() - 15), qMax(0, height() - 1));
    return fontMetrics().boundingRect(room, Qt::TextSingleLine | Qt::TextShowMnemonic, title());
}

void CRoundGroupBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const int top = FrameTop();
    const QRect caption = title().isEmpty() ? QRect() : CaptionRect();

    // The frame line stops one pixel either side of the caption and under it.
    if (!caption.isEmpty()) {
        QRegion clip(rect());
        clip -= caption.adjusted(-1, 0, 1, 1);
        painter.setClipRegion(clip);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgb(kFrameColor), 1));
    painter.setBrush(Qt::NoBrush);
    // Pixel centres, so the straight lines are exactly one pixel wide: columns 0 and w - 2,
    // rows top and h - 2.
    const qreal radius = kCornerSize / 2.0;
    painter.drawRoundedRect(QRectF(0.5, top + 0.5, w - 2, h - 2 - top), radius, radius);

    if (!caption.isEmpty()) {
        painter.setClipping(false);
        painter.setPen(QColor::fromRgb(kCaptionColor));
        painter.drawText(caption, Qt::TextSingleLine | Qt::TextShowMnemonic, title());
    }
}
