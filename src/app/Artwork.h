#pragma once

#include <QIcon>
#include <QPixmap>

// The program's pictures, drawn in code so that they scale to any screen and need no image
// files: the application icon (a grove of three stems) and the banner of the main window.
namespace Artwork {

QIcon AppIcon();
QPixmap IconPixmap(int nSize);
QPixmap Logo(const QSize& size, qreal dpr = 1.0);

} // namespace Artwork
