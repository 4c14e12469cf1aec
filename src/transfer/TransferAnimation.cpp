/*
 * A QTimer steps a frame counter through kFrames frames and repaints each time. paintEvent draws
 * two pictures at the ends of the widget, placed by the direction, and draws a page between them
 * only while the timer runs. Play restarts from frame 0, and Stop halts the timer so that the next
 * paint leaves the page out.
 */
#include "transfer/TransferAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

CTransferAnimation::CTransferAnimation(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // 16 frames at 70 ms make one trip about 1.1 seconds long.
    m_timer.setInterval(70);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Wraps from the last frame back to 0, so the page starts again at the left.
        m_nFrame = (m_nFrame + 1) % kFrames;
        update();
    });
}

void CTransferAnimation::SetDownload(bool bDownload)
{
    m_bDownload = bDownload;
    update();
}

void CTransferAnimation::Play()
{
    m_nFrame = 0;
    m_timer.start();
    update();
}

void CTransferAnimation::Stop()
{
    m_timer.stop();
    update();
}

void CTransferAnimation::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Leaves a 2-pixel margin; each picture is a square as tall as that area, one at each end.
    const QRectF area = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal side = area.height();
    const QRectF left(area.left(), area.top(), side, side);
    const QRectF right(area.right() - side, area.top(), side, side);
    // A download puts the server on the left and an upload puts the computer there, so the page,
    // which always moves left to right, goes from source to target.
    PaintServer(painter, m_bDownload ? left : right);
    PaintComputer(painter, m_bDownload ? right : left);
    if (!m_timer.isActive())
        return;
    // The page flies from the left picture to the right one on a low arc.
    const qreal t = qreal(m_nFrame) / qreal(kFrames - 1);
    const qreal x0 = left.center().x();
    const qreal x1 = right.center().x();
    const QPointF centre(x0 + (x1 - x0) * t,
                         area.center().y() - std::sin(t * M_PI) * area.height() * 0.25);
    PaintPage(painter, centre, side * 0.55);
}

void CTransferAnimation::PaintServer(QPainter& painter, const QRectF& rect) const
{
    const QPalette& pal = palette();
    painter.setPen(QPen(pal.color(QPalette::WindowText), 1));
    // Three stacked units, each a third of the height less a pixel above and below, each with a
    // round light near its right end.
    const qreal h = rect.height() / 3.0;
    for (int i = 0; i < 3; ++i) {
        const QRectF unit(rect.left() + rect.width() * 0.1, rect.top() + i * h + 1,
                          rect.width() * 0.8, h - 2);
        painter.setBrush(pal.color(QPalette::Mid));
        painter.drawRoundedRect(unit, 2, 2);
        painter.setBrush(QColor(0, 170, 0));
        painter.drawEllipse(QPointF(unit.right() - unit.height() * 0.5, unit.center().y()),
                            unit.height() * 0.18, unit.height() * 0.18);
    }
}

void CTransferAnimation::PaintComputer(QPainter& painter, const QRectF& rect) const
{
    const QPalette& pal = palette();
    painter.setPen(QPen(pal.color(QPalette::WindowText), 1));
    // The screen takes 65% of the height, the stand 15% under it and the base 12% under that.
    const QRectF screen(rect.left() + rect.width() * 0.05, rect.top() + 1, rect.width() * 0.9,
                        rect.height() * 0.65);
    painter.setBrush(pal.color(QPalette::Mid));
    painter.drawRoundedRect(screen, 2, 2);
    painter.setBrush(QColor(40, 90, 170));
    painter.drawRect(screen.adjusted(3, 3, -3, -3));
    painter.setBrush(pal.color(QPalette::Mid));
    const QRectF stand(rect.center().x() - rect.width() * 0.1, screen.bottom(), rect.width() * 0.2,
                       rect.height() * 0.15);
    painter.drawRect(stand);
    painter.drawRoundedRect(QRectF(rect.left() + rect.width() * 0.2, stand.bottom(),
                                   rect.width() * 0.6, rect.height() * 0.12),
                            2, 2);
}

void CTransferAnimation::PaintPage(QPainter& painter, const QPointF& centre, qreal size) const
{
    const qreal w = size * 0.75;
    const qreal fold = size * 0.25;
    // The page is three quarters as wide as it is tall, with its top-right corner cut off by a
    // quarter of its height.
    const QRectF page(centre.x() - w / 2, centre.y() - size / 2, w, size);
    QPainterPath path;
    path.moveTo(page.topLeft());
    path.lineTo(page.right() - fold, page.top());
    path.lineTo(page.right(), page.top() + fold);
    path.lineTo(page.bottomRight());
    path.lineTo(page.bottomLeft());
    path.closeSubpath();
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    painter.setBrush(Qt::white);
    painter.drawPath(path);
    for (int i = 1; i <= 3; ++i) {
        // Three lines under the fold, each (size - fold) / 4.5 below the one before.
        const qreal y = page.top() + fold + i * (size - fold) / 4.5;
        painter.drawLine(QPointF(page.left() + w * 0.2, y), QPointF(page.right() - w * 0.2, y));
    }
}
