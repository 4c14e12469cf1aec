#pragma once

#include <QImage>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QRgb>

class QPainter;

// Image strips: n equal frames side by side in one picture, with one colour standing for
// "transparent". Frames are cut once and stretched to any size in nine pieces, so a small
// picture covers a control of any size without blurring its border.
namespace SkinStrip {

// The strip's frames, each frame's key-coloured pixels made transparent. Empty when the strip
// is null or narrower than nFrames pixels. A width that does not divide by nFrames loses the
// rest at the right.
QList<QPixmap> CutFrames(const QImage& strip, int nFrames, QRgb key);

// Draws the frame stretched into target: corners copied as they are, edges stretched along
// their length, the centre stretched both ways, all pixel for pixel (no smoothing). Pieces
// that would be empty are left out. Nothing is drawn into an empty target.
void DrawStretched(QPainter& painter, const QRect& target, const QPixmap& frame,
                   const QMargins& borders);

// The frame stretched to size, on a transparent background.
QPixmap Stretched(const QPixmap& frame, const QSize& size, const QMargins& borders);

} // namespace SkinStrip
