/*
 * Cuts a key-coloured image strip into equal frames and draws a frame stretched in nine pieces,
 * into a painter or into a new transparent pixmap.
 */
#include "controls/SkinStrip.h"

#include <QImage>
#include <QPainter>

namespace SkinStrip {

QList<QPixmap> CutFrames(const QImage& strip, int nFrames, QRgb key)
{
    QList<QPixmap> frames;
    if (strip.isNull() || nFrames <= 0 || strip.width() < nFrames)
        return frames;
    // ARGB32 makes each scan line an array of QRgb; the key is compared with full alpha, and
    // matching pixels become fully transparent.
    QImage image = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyColour = key | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (line[x] == keyColour)
                line[x] = qRgba(0, 0, 0, 0);
        }
    }
    // Example: a 103-pixel strip in 5 frames gives 20-pixel frames, and the last 3 columns go
    // unused.
    const int nWidth = image.width() / nFrames;
    frames.reserve(nFrames);
    for (int i = 0; i < nFrames; ++i)
        frames.append(QPixmap::fromImage(image.copy(i * nWidth, 0, nWidth, image.height())));
    return frames;
}

void DrawStretched(QPainter& painter, const QRect& target, const QPixmap& frame,
                   const QMargins& borders)
{
    if (target.width() <= 0 || target.height() <= 0 || frame.isNull())
        return;
    // Source and target columns and rows of the nine pieces: left border, middle, right border.
    const int l = borders.left(), t = borders.top(), r = borders.right(), b = borders.bottom();
    const int sx[3] = {0, l, frame.width() - r};
    const int sw[3] = {l, frame.width() - l - r, r};
    const int sy[3] = {0, t, frame.height() - b};
    const int sh[3] = {t, frame.height() - t - b, b};
    const int tx[3] = {target.left(), target.left() + l, target.right() + 1 - r};
    // Example: a 20x20 frame with 3-pixel borders drawn into 100x24 keeps its corners at 3x3 and
    // stretches the 14x14 centre to 94x18.
    const int tw[3] = {l, target.width() - l - r, r};
    const int ty[3] = {target.top(), target.top() + t, target.bottom() + 1 - b};
    const int th[3] = {t, target.height() - t - b, b};

    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            // A target narrower than its two borders gives a middle of zero or less, and that
            // column of pieces is skipped.
            if (sw[col] <= 0 || sh[row] <= 0 || tw[col] <= 0 || th[row] <= 0)
                continue;
            painter.drawPixmap(QRect(tx[col], ty[row], tw[col], th[row]), frame,
                               QRect(sx[col], sy[row], sw[col], sh[row]));
        }
    }
    painter.restore();
}

QPixmap Stretched(const QPixmap& frame, const QSize& size, const QMargins& borders)
{
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Source mode copies the frame's alpha as it is instead of blending it over the transparent
    // fill.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    DrawStretched(painter, QRect(QPoint(0, 0), size), frame, borders);
    return pixmap;
}

} // namespace SkinStrip
