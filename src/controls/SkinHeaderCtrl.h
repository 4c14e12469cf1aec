#pragma once

#include <QHeaderView>
#include <QImage>
#include <QList>
#include <QPixmap>

class QTreeView;

// A horizontal header whose sections are drawn from a strip of frames: frame 0 for a section
// at rest, 1 under the mouse, 2 pressed, each stretched in nine pieces with a fixed border.
// The titles are left-aligned, one line, cut with an ellipsis. The hover and pressed frames
// only show when the sections are clickable; a header that does not click always shows
// frame 0. Until a strip is loaded the header keeps the platform's look.
class CSkinHeaderCtrl : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr QRgb kDefaultKey = 0xFF800080; // RGB(128, 0, 128) shows through

    explicit CSkinHeaderCtrl(Qt::Orientation orientation = Qt::Horizontal,
                             QWidget* parent = nullptr);

    // Cuts the strip into nFrames frames. False, with the platform look kept, when the strip
    // has fewer than three frames' worth of pixels.
    bool LoadSkin(const QImage& strip, int nFrames = 5, int nBorder = 3, QRgb key = kDefaultKey);
    bool HasSkin() const { return !m_frames.isEmpty(); }

    // Puts a skinned header on the view in place of its own, keeping the old header's
    // settings (clickable, movable, alignment, last-section stretch, section sizes).
    static CSkinHeaderCtrl* Install(QTreeView* view, const QImage& strip, int nFrames = 5,
                                    int nBorder = 3);

    // The frame a section is drawn with now: 0, 1 (under the mouse) or 2 (pressed).
    int FrameFor(int logicalIndex) const;
    QPoint HoverPoint() const { return m_ptHover; }

protected:
    // Wide enough for the whole title inside the margins the skin draws it with.
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QRect SectionRect(int logicalIndex) const;
    void DrawFrame(QPainter& painter, int nFrame, const QRect& rect) const;

    QList<QPixmap> m_frames;
    int m_nBorder = 3;
    bool m_bTracking = false;
    QPoint m_ptHover{-1, -1};
};
