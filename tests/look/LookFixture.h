#pragma once

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <QWindow>

// Shared pieces of the look tests: strips of plain colours whose frames are told apart at a
// glance, and a plain-coloured window to put controls on.
namespace LookFixture {

// Frame i of a test strip is all kFrameColours[i].
inline constexpr QRgb kFrameColours[] = {0xFFC82828, 0xFF28A028, 0xFF2828C8, 0xFFC8A000,
                                         0xFF00A0A0};

// n frames of frameSize; each frame's top-left pixel has the key colour.
inline QImage SolidStrip(int nFrames, const QSize& frameSize, QRgb key)
{
    QImage strip(frameSize.width() * nFrames, frameSize.height(), QImage::Format_RGB32);
    for (int i = 0; i < nFrames; ++i) {
        const QRect frame(i * frameSize.width(), 0, frameSize.width(), frameSize.height());
        QPainter(&strip).fillRect(frame, QColor::fromRgb(kFrameColours[i]));
        strip.setPixel(frame.topLeft(), key);
    }
    return strip;
}

// A window filled with one colour, shown, so that its children paint.
class Host : public QWidget
{
public:
    explicit Host(const QColor& background = Qt::white, const QSize& size = QSize(320, 200))
    {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, background);
        setPalette(palette);
        setAutoFillBackground(true);
        resize(size);
    }
};

// What the window shows now, as plain RGB.
inline QImage Shot(QWidget* widget)
{
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

inline QRgb At(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// Mouse gestures through the window system, the way a user's arrive: the window finds the
// widget under the pointer, holds the mouse for it from a press to the release, and sends
// enter and leave. Points are in the widget's coordinates.
namespace Mouse {

inline QWindow* Window(QWidget* widget)
{
    return widget->window()->windowHandle();
}
inline QPoint InWindow(QWidget* widget, const QPoint& point)
{
    return widget->mapTo(widget->window(), point);
}
inline void Move(QWidget* widget, const QPoint& point)
{
    QTest::mouseMove(Window(widget), InWindow(widget, point));
}
inline void Press(QWidget* widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(Window(widget), button, {}, InWindow(widget, point));
}
inline void Release(QWidget* widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseRelease(Window(widget), button, {}, InWindow(widget, point));
}
inline void Click(QWidget* widget, const QPoint& point, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(Window(widget), button, {}, InWindow(widget, point));
}
inline void doubleClick(QWidget* widget, const QPoint& point)
{
    QTest::mouseDClick(Window(widget), Qt::LeftButton, {}, InWindow(widget, point));
}

} // namespace Mouse

} // namespace LookFixture
