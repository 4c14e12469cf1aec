#pragma once

#include "controls/KeyboardRepeat.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPushButton>

// A push button painted from state images cut from one strip: normal, pressed, disabled and
// hot (the mouse over it, in hover mode). The strip's key colour shows the parent's
// background, painted fresh on every repaint, so the button may move freely. The caption lies
// centred on the image, one pixel lower right while pressed, embossed when disabled.
//
// The clicks are a push button's: exactly one when released over the button, none when
// dragged off and released outside, one per release of a double-click, and space from the
// keyboard. Until LoadSkin the button paints nothing.
class CSkinButton : public QPushButton
{
    Q_OBJECT

public:
    enum SkinStyle : unsigned
    {
        SKIN_HOVER = 0x01,         // lights up under the mouse; the focus is not drawn
        SKIN_THIN_BORDER = 0x02,   // single-line edges
        SKIN_BORDER = 0x04,        // three-dimensional edges
        SKIN_SIZE_TO_IMAGE = 0x08, // takes the size of one frame of the strip
        SKIN_SHARED_IMAGES = 0x10, // kept for callers; images are shared in any case
        SKIN_AUTO_REPEAT = 0x20,   // a held button clicks again at the keyboard's pace
    };
    static constexpr QRgb kDefaultKey = 0xFFFF00FF; // RGB(255, 0, 255) shows through

    explicit CSkinButton(QWidget* parent = nullptr);
    explicit CSkinButton(const QString& text, QWidget* parent = nullptr);

    // Cuts the strip into nFrames state images at the button's size (and again whenever the
    // size changes), the borders kept unscaled. Images: normal 0, pressed 1, disabled 2,
    // hot 3, each only if the strip has it. False, with nothing changed, for an empty strip.
    bool LoadSkin(const QImage& strip, int nFrames, int nLeft, int nTop, int nRight, int nBottom,
                  QRgb key = kDefaultKey);
    // With mask 0 the style becomes value; otherwise only the masked bits take value's bits.
    // Returns the previous style.
    unsigned ModifySkinStyle(unsigned value, unsigned mask);
    unsigned SkinStyleBits() const { return m_dwSkinStyle; }
    void SetSkinTextColor(const QColor& color);
    // Image indices for each state; -1 (or any index without an image) means the normal one.
    void SetStateImages(int nNormal, int nPressed, int nDisabled, int nHot);
    // The timing of SKIN_AUTO_REPEAT; the desktop's keyboard timing unless set here.
    void SetKeyboardRepeat(const KeyboardRepeat& repeat);

    bool HasSkin() const { return !m_frames.isEmpty(); }
    bool IsMouseOver() const { return m_bMouseOver; }
    // The state image that a paint draws now, or -1 without a skin.
    int CurrentImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildImages();
    void ApplyRepeat();
    void DrawEdges(QPainter& painter) const;
    void DrawCaption(QPainter& painter) const;

    QColor m_crText; // invalid: the palette's button text
    unsigned m_dwSkinStyle = 0;
    QList<QPixmap> m_frames; // the strip's frames, key colour transparent
    QMargins m_borders;
    QList<QPixmap> m_images; // the frames at m_imageSize
    QSize m_imageSize;
    int m_nNormal = -1;
    int m_nPressed = -1;
    int m_nHot = -1;
    int m_nDisabled = -1;
    bool m_bMouseOver = false;
    KeyboardRepeat m_repeat;
    bool m_bRepeatSet = false;
};
