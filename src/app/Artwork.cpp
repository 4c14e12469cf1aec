/*
 * Draws the program's pictures with QPainter: DrawIcon paints a rounded gradient square with three
 * curved stems ending in round leaves, all sized as fractions of the box width, and IconPixmap,
 * AppIcon and Logo place it on transparent pixmaps, Logo adding a title and a subtitle that
 * shrinks to fit.
 */
#include "app/Artwork.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace Artwork {

namespace {

const QColor kDeep(28, 94, 66);
const QColor kLight(74, 160, 108);
const QColor kLeaf(232, 246, 236);

void DrawIcon(QPainter& painter, const QRectF& box)
{
    // The painter's state is saved and restored, so Logo keeps its own pen, font and hints after
    // the icon.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = box.width();
    QLinearGradient fill(box.topLeft(), box.bottomLeft());
    fill.setColorAt(0, kLight);
    fill.setColorAt(1, kDeep);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, s * 0.2, s * 0.2);

    // Three stems growing from one root: a coppiced grove.
    const QPointF root(box.center().x(), box.bottom() - s * 0.16);
    // At least 1 pixel wide; at 16 pixels 0.07 gives 1.12, so the floor matters only for sides
    // under about 14.3.
    QPen stem(kLeaf, qMax<qreal>(1.0, s * 0.07), Qt::SolidLine, Qt::RoundCap);
    painter.setPen(stem);
    // Each tip is an x offset from the centre and a y offset from the top, as fractions of the
    // side: at 100 pixels the left tip is 26 left of centre and 30 below the top.
    const qreal tips[3][2] = {{-0.26, 0.30}, {0.0, 0.18}, {0.26, 0.30}};
    for (const auto& tip : tips) {
        const QPointF end(box.center().x() + tip[0] * s, box.top() + tip[1] * s);
        QPainterPath path(root);
        // The control point sits above the root at the tip's x, so the outer stems leave the root
        // sideways and then rise to their tips.
        path.quadTo(QPointF(end.x(), root.y() - s * 0.18), end);
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        painter.setPen(Qt::NoPen);
        painter.setBrush(kLeaf);
        painter.drawEllipse(end, s * 0.09, s * 0.09);
        painter.setPen(stem);
    }
    painter.restore();
}

} // namespace

QPixmap IconPixmap(int nSize)
{
    QPixmap pixmap(nSize, nSize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    DrawIcon(painter, QRectF(0, 0, nSize, nSize));
    return pixmap;
}

QIcon AppIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addPixmap(IconPixmap(size));
    return icon;
}

QPixmap Logo(const QSize& size, qreal dpr)
{
    // The pixmap has size times dpr physical pixels, and the device pixel ratio lets the painting
    // below use logical units.
    QPixmap pixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    const qreal h = size.height();
    const qreal iconSize = qMin<qreal>(h * 0.78, size.width() * 0.3);
    const QRectF iconBox(h * 0.08, (h - iconSize) / 2, iconSize, iconSize);
    DrawIcon(painter, iconBox);

    const qreal textLeft = iconBox.right() + h * 0.14;
    const QRectF textBox(textLeft, 0, size.width() - textLeft, h);
    QFont title(QStringLiteral("Noto Sans CJK TC"));
    title.setPixelSize(qMax(8, int(h * 0.26)));
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(kDeep);
    painter.drawText(textBox.adjusted(0, h * 0.12, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("Bramble FTP"));
    QFont subtitle(QStringLiteral("Noto Sans CJK TC"));
    subtitle.setPixelSize(qMax(7, int(h * 0.15)));
    const QString strSubtitle = QString::fromUtf8("伺服器 4.0 遠端管理工具");
    // Shrinks the subtitle one pixel at a time until it fits the text box or reaches 7 pixels.
    while (subtitle.pixelSize() > 7 &&
           QFontMetrics(subtitle).horizontalAdvance(strSubtitle) > textBox.width())
        subtitle.setPixelSize(subtitle.pixelSize() - 1);
    painter.setFont(subtitle);
    painter.setPen(QColor(90, 100, 96));
    painter.drawText(textBox.adjusted(0, 0, 0, -h * 0.14), Qt::AlignLeft | Qt::AlignBottom,
                     strSubtitle);
    return pixmap;
}

} // namespace Artwork
