#pragma once

#include <QColor>
#include <QGroupBox>

// A group box drawn as a thin rounded frame with a blue caption that cuts the frame's top
// line. It lies behind the controls it frames (they are its siblings, not its children) and
// paints only its frame and caption, so they are never covered and the parent's own
// background shows everywhere else.
class CRoundGroupBox : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr QRgb kFrameColor = 0xFF7F9DB9;   // RGB(127, 157, 185)
    static constexpr QRgb kCaptionColor = 0xFF0048D5; // RGB(0, 72, 213)
    static constexpr int kCornerSize = 6;             // the corner ellipse, in pixels

    explicit CRoundGroupBox(QWidget* parent = nullptr);
    explicit CRoundGroupBox(const QString& title, QWidget* parent = nullptr);

    // Where the caption goes and the gap it cuts in the frame, in the box's coordinates.
    QRect CaptionRect() const;
    // The y of the frame's top line: half the font's height down.
    int FrameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
