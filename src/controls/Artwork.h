#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's pictures, drawn in code so that they scale to any screen and need no image
// files: the application icon (a grove of three stems), the banner of the main window, and the
// strips the painted buttons and list header are cut from. One blue-grey palette throughout,
// the group frames' colour at its centre.
namespace Artwork {

QIcon AppIcon();
QPixmap IconPixmap(int nSize);
// The icon without a window system, for writing the desktop's icon files at build time.
QImage IconImage(int nSize);
QPixmap Logo(const QSize& size, qreal dpr = 1.0);

// 400 x 28: normal, pressed, disabled and hot button, RGB(255, 0, 255) outside the corners.
QImage ButtonStrip();
// 500 x 28: header section at rest, under the mouse, pressed, sorted and disabled. The header
// draws every pixel, so the strip uses no transparent colour RGB(128, 0, 128).
QImage HeaderStrip();

} // namespace Artwork
