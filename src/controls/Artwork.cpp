/*
 * Paints the application's artwork in code. A rounded tile with a cut stump and three leafy shoots
 * serves alone as the icon at eight sizes, and sits beside the name and subtitle in the logo. Two
 * image strips of 100-pixel frames hold four button states and five header states, drawn pixel by
 * pixel. DrawIcon works in fractions of the box width, so every size shares one drawing. The
 * strips have no alpha, so the button frames mark their corners with a key colour instead.
 */
#include "controls/Artwork.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace Artwork {

namespace {

// The palette: the group frames' blue-grey, the captions' blue, and their darker and paler
// neighbours.
const QColor kFrame(127, 157, 185);
const QColor kCaption(0, 72, 213);
const QColor kDeep(36, 66, 112);
const QColor kMid(84, 124, 170);
const QColor kPale(236, 242, 249);
const QColor kInk(46, 62, 84);

// Blends each channel in floating point: t 0 gives a, t 1 gives b, and t 0.5 between white and
// black gives mid grey; alpha is not carried over.
QColor Mix(const QColor& a, const QColor& b, qreal t)
{
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                            a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// A leaf: a lens from base along the direction, length long and width wide.
void DrawLeaf(QPainter& painter, const QPointF& base, const QPointF& direction, qreal length,
              qreal width)
{
    const qreal norm = std::hypot(direction.x(), direction.y());
    // A zero direction is divided by 1 instead, which gives a leaf of no length rather than a
    // division by zero.
    const QPointF along = direction / (norm > 0 ? norm : 1);
    const QPointF across(-along.y(), along.x());
    const QPointF tip = base + along * length;
    const QPointF middle = base + along * (length * 0.45);
    QPainterPath leaf(base);
    // A quadratic curve reaches halfway to its control point, so control points at plus and minus
    // width give a leaf at most width wide, widest near the middle.
    leaf.quadTo(middle + across * width, tip);
    leaf.quadTo(middle - across * width, base);
    painter.drawPath(leaf);
}

void DrawIcon(QPainter& painter, const QRectF& box)
{
    // save and restore leave the caller's painter state as it was.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = box.width();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, kMid.lighter(112));
    fill.setColorAt(1, kDeep);
    // The tile is outlined only from 32 pixels up, with a pen s/64 wide: 0.5 pixel at 32, 4 at
    // 256.
    painter.setPen(s >= 32 ? QPen(kDeep.darker(120), s / 64) : QPen(Qt::NoPen));
    painter.setBrush(fill);
    // The inset of s/128 is half the pen width, so the outline's outer half stays inside the box.
    painter.drawRoundedRect(box.adjusted(s / 128, s / 128, -s / 128, -s / 128), s * 0.2, s * 0.2);

    // A coppiced stool: a cut stump with three shoots, each ending in a leaf.
    auto at = [&](qreal x, qreal y) { return QPointF(box.left() + x * s, box.top() + y * s); };
    painter.setPen(Qt::NoPen);
    painter.setBrush(kFrame.lighter(125));
    QPainterPath stump(at(0.33, 0.84));
    stump.lineTo(at(0.38, 0.70));
    stump.lineTo(at(0.62, 0.70));
    stump.lineTo(at(0.67, 0.84));
    stump.closeSubpath();
    painter.drawPath(stump);

    // At least one pixel wide: at 16 pixels, 5% would be 0.8.
    QPen shoot(kPale, qMax<qreal>(1.0, s * 0.05), Qt::SolidLine, Qt::RoundCap);
    struct Shoot
    {
        qreal x0, cx, cy, x1, y1; // start x on the stump, control point, end
    };
    const Shoot shoots[3] = {
        {0.42, 0.36, 0.52, 0.24, 0.36},
        {0.50, 0.50, 0.50, 0.50, 0.30},
        {0.58, 0.64, 0.52, 0.76, 0.36},
    };
    for (const Shoot& one : shoots) {
        // Each shoot starts at y 0.71, just below the stump's top at 0.70, so its round cap joins
        // the stump.
        const QPointF start = at(one.x0, 0.71);
        const QPointF control = at(one.cx, one.cy);
        const QPointF end = at(one.x1, one.y1);
        QPainterPath path(start);
        path.quadTo(control, end);
        painter.setPen(shoot);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kPale);
        // end minus control is the curve's direction at its end, so the leaf carries the shoot on;
        // for the middle shoot it is (0, -0.2) times s, straight up.
        DrawLeaf(painter, end, end - control, s * 0.24, s * 0.12);
    }
    // Two small leaves on the middle shoot.
    if (s >= 24) {
        // At 24 pixels these leaves are about 3.6 pixels long; smaller icons leave them out.
        DrawLeaf(painter, at(0.50, 0.52), QPointF(-1, -0.8), s * 0.15, s * 0.07);
        DrawLeaf(painter, at(0.50, 0.46), QPointF(1, -0.8), s * 0.15, s * 0.07);
    }
    painter.restore();
}

// A rounded rectangle of whole pixels: no edge pixel is blended, so the transparent colour
// around the corners leaves no fringe.
bool Inside(int x, int y, int w, int h, qreal radius)
{
    // Tests the pixel's centre against the rectangle shrunk by the radius: the distance to that
    // rectangle's nearest point must not exceed the radius. With radius 4.5, pixel (0, 0) is about
    // 5.66 from (4.5, 4.5), so it lies outside.
    const qreal px = x + 0.5, py = y + 0.5;
    const qreal cx = qBound(radius, px, w - radius);
    const qreal cy = qBound(radius, py, h - radius);
    return std::hypot(px - cx, py - cy) <= radius;
}

struct ButtonLook
{
    QColor border, top, bottom, innerTop; // innerTop: the line under the top edge
};

void DrawButtonFrame(QImage& image, int x0, const ButtonLook& look)
{
    // Each frame is 100 pixels wide and as tall as the image, starting at x0.
    const int w = 100, h = image.height();
    const qreal radius = 4.5;
    auto inside = [&](int x, int y) {
        // Pixels off the frame count as outside, so the outermost inside pixels become border.
        return x >= 0 && y >= 0 && x < w && y < h && Inside(x, y, w, h, radius);
    };
    // With h 28 the gradient's t is (y - 2) / 24: 0 at row 2 and 1 at row 26, the last row above
    // the bottom border.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels outside the rounded shape keep the key colour (255, 0, 255) that stands for
            // transparent.
            QColor colour(255, 0, 255);
            if (inside(x, y)) {
                const bool bEdge = !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) ||
                                   !inside(x, y + 1);
                // The border takes any inside pixel with an outside 4-neighbour, the row just
                // below the top border takes innerTop, and the rest takes the gradient.
                if (bEdge)
                    colour = look.border;
                else if (!inside(x, y - 2) || y == 1)
                    colour = look.innerTop;
                else
                    colour = Mix(look.top, look.bottom, qreal(y - 2) / (h - 4));
            }
            image.setPixel(x0 + x, y, colour.rgb());
        }
    }
}

struct HeaderLook
{
    QColor top, bottom, line, divider;
    int nLine; // rows of the bottom line
};

void DrawHeaderFrame(QImage& image, int x0, const HeaderLook& look)
{
    const int w = 100, h = image.height();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // The gradient runs over all h rows with t = y / (h - 1); the checks below overwrite
            // it, the bottom line first.
            QColor colour = Mix(look.top, look.bottom, qreal(y) / (h - 1));
            // After the bottom line comes row 0 in white, then a divider at x 98 with a white
            // highlight at x 99, from row 4 to row h - 5 (4 to 23 at h 28).
            if (y >= h - look.nLine)
                colour = look.line;
            else if (y == 0)
                colour = Qt::white;
            else if (x == w - 2 && y >= 4 && y < h - 4)
                colour = look.divider;
            else if (x == w - 1 && y >= 4 && y < h - 4)
                colour = Qt::white;
            image.setPixel(x0 + x, y, colour.rgb());
        }
    }
}

} // namespace

QImage IconImage(int nSize)
{
    // Premultiplied ARGB cleared to transparent, so the area outside the rounded tile stays clear.
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawIcon(painter, QRectF(0, 0, nSize, nSize));
    return image;
}

QPixmap IconPixmap(int nSize)
{
    return QPixmap::fromImage(IconImage(nSize));
}

QIcon AppIcon()
{
    QIcon icon;
    // One pixmap per size, each drawn at that size rather than scaled, for QIcon to pick from.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconPixmap(size));
    return icon;
}

QImage ButtonStrip()
{
    // RGB32 has no alpha; the frames for normal, pressed, disabled and hot lie at x 0, 100, 200
    // and 300.
    QImage strip(400, 28, QImage::Format_RGB32);
    const ButtonLook looks[4] = {
        {kFrame, QColor(251, 252, 254), QColor(219, 229, 240), Qt::white},           // normal
        {kMid, QColor(196, 212, 231), QColor(224, 233, 244), QColor(178, 198, 222)}, // pressed
        {QColor(198, 208, 218), QColor(244, 246, 249), QColor(236, 239, 243),
         QColor(248, 249, 251)},                                                         // disabled
        {QColor(72, 122, 196), QColor(247, 251, 255), QColor(204, 224, 248), Qt::white}, // hot
    };
    for (int i = 0; i < 4; ++i)
        DrawButtonFrame(strip, i * 100, looks[i]);
    return strip;
}

QImage HeaderStrip()
{
    // Five frames at 100-pixel steps: at rest, hover, pressed, sorted and disabled; hover and
    // sorted use a two-row bottom line.
    QImage strip(500, 28, QImage::Format_RGB32);
    const HeaderLook looks[5] = {
        {Qt::white, QColor(226, 234, 243), kFrame, QColor(197, 210, 224), 1}, // at rest
        {QColor(250, 252, 255), QColor(212, 227, 246), QColor(72, 122, 196), QColor(180, 200, 224),
         2},                                                                              // hover
        {QColor(204, 217, 233), QColor(228, 235, 244), kFrame, QColor(170, 190, 214), 1}, // pressed
        {Qt::white, QColor(226, 234, 243), kCaption, QColor(197, 210, 224), 2},           // sorted
        {QColor(247, 248, 250), QColor(238, 241, 245), QColor(198, 208, 218), QColor(214, 221, 229),
         1}, // disabled
    };
    for (int i = 0; i < 5; ++i)
        DrawHeaderFrame(strip, i * 100, looks[i]);
    return strip;
}

QPixmap Logo(const QSize& size, qreal dpr)
{
    // The pixmap is size times dpr in device pixels, while the painter works in logical units: 300
    // by 80 at dpr 2 gives 600 by 160.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal h = size.height();
    // Example for 300 by 80: the icon is min(62.4, 90) = 62.4 pixels square at x 6.4, and the text
    // starts at 6.4 + 62.4 + 11.2 = 80.
    const qreal iconSize = qMin<qreal>(h * 0.78, size.width() * 0.3);
    const QRectF iconBox(h * 0.08, (h - iconSize) / 2, iconSize, iconSize);
    DrawIcon(painter, iconBox);

    const qreal textLeft = iconBox.right() + h * 0.14;
    const QRectF textBox(textLeft, 0, size.width() - textLeft, h);
    QFont title(QStringLiteral("Noto Sans CJK TC"));
    // 20 pixels at height 80, never under 8.
    title.setPixelSize(qMax(8, int(h * 0.26)));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kDeep);
    const QString strTitle = QStringLiteral("Bramble FTP");
    painter.drawText(textBox.adjusted(0, h * 0.12, 0, 0), Qt::AlignLeft | Qt::AlignTop, strTitle);

    // A rule in the frames' colour between the name and what it is.
    const qreal ruleY = h * 0.55;
    // The rule spans the title's advance, shortened to the text box less a small margin.
    const qreal ruleWidth =
        qMin(textBox.width() - h * 0.08, qreal(QFontMetrics(title).horizontalAdvance(strTitle)));
    painter.setPen(QPen(kFrame, qMax<qreal>(1.0, h / 60)));
    painter.drawLine(QPointF(textLeft, ruleY), QPointF(textLeft + ruleWidth, ruleY));

    QFont subtitle(QStringLiteral("Noto Sans CJK TC"));
    subtitle.setPixelSize(qMax(7, int(h * 0.15)));
    const QString strSubtitle = QString::fromUtf8("伺服器 4.0 遠端管理工具");
    // The subtitle shrinks one pixel at a time until it fits the text box or reaches 7 pixels.
    while (subtitle.pixelSize() > 7 &&
           QFontMetrics(subtitle).horizontalAdvance(strSubtitle) > textBox.width())
        subtitle.setPixelSize(subtitle.pixelSize() - 1);
    painter.setFont(subtitle);
    painter.setPen(kInk);
    // Bottom-aligned, and lifted by 14% of the height.
    painter.drawText(textBox.adjusted(0, 0, 0, -h * 0.14), Qt::AlignLeft | Qt::AlignBottom,
                     strSubtitle);
    return pixmap;
}

} // namespace Artwork
