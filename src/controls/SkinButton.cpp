/*
 * Paints a push button from frames cut out of a strip image. LoadSkin stores the frames and the
 * default state indices, and BuildImages stretches every frame to the current size. paintEvent
 * picks one of them through CurrentImage, then adds the edges and the caption. The mouse-over flag
 * and the style bits decide which image and edges show, while clicks stay QPushButton's.
 */
#include "controls/SkinButton.h"

#include "controls/SkinStrip.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

const QColor kEmbossLight(255, 255, 255);
const QColor kEmbossShadow(128, 128, 128);
constexpr int kEdge = 2; // width of a three-dimensional edge

} // namespace

CSkinButton::CSkinButton(QWidget* parent) : CSkinButton(QString(), parent) {}

CSkinButton::CSkinButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    // Mouse tracking delivers moves without a held button, which mouseMoveEvent needs in order to
    // light a button that got no enter.
    setMouseTracking(true);
    // Not opaque, so the parent's background shows under the transparent parts of the image.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

bool CSkinButton::LoadSkin(const QImage& strip, int nFrames, int nLeft, int nTop, int nRight,
                           int nBottom, QRgb key)
{
    QList<QPixmap> frames = SkinStrip::CutFrames(strip, nFrames, key);
    // Checked before anything is assigned, so a failed load keeps the old skin.
    if (frames.isEmpty())
        return false;
    m_frames = std::move(frames);
    m_borders = QMargins(qMax(0, nLeft), qMax(0, nTop), qMax(0, nRight), qMax(0, nBottom));
    const int n = int(m_frames.size());
    // For example, a three-frame strip gives normal 0, pressed 1, disabled 2 and no hot image;
    // this replaces any earlier SetStateImages.
    SetStateImages(0, n >= 2 ? 1 : -1, n >= 3 ? 2 : -1, n >= 4 ? 3 : -1);
    if (m_dwSkinStyle & SKIN_SIZE_TO_IMAGE)
        resize(m_frames.first().size());
    BuildImages();
    update();
    return true;
}

void CSkinButton::BuildImages()
{
    m_images.clear();
    m_imageSize = size();
    // A button with no area keeps no images, and paintEvent then draws nothing until it gets a
    // size.
    if (m_imageSize.isEmpty())
        return;
    for (const QPixmap& frame : m_frames)
        m_images.append(SkinStrip::Stretched(frame, m_imageSize, m_borders));
}

unsigned CSkinButton::ModifySkinStyle(unsigned value, unsigned mask)
{
    const unsigned previous = m_dwSkinStyle;
    // For example, style 0x05 with value 0x08 and mask 0x0C gives 0x01 | 0x08 = 0x09.
    m_dwSkinStyle = mask == 0 ? value : (m_dwSkinStyle & ~mask) | (value & mask);
    if ((m_dwSkinStyle & SKIN_SIZE_TO_IMAGE) && !(previous & SKIN_SIZE_TO_IMAGE) && HasSkin())
        resize(m_frames.first().size());
    ApplyRepeat();
    update();
    return previous;
}

void CSkinButton::SetSkinTextColor(const QColor& color)
{
    m_crText = color;
    update();
}

void CSkinButton::SetStateImages(int nNormal, int nPressed, int nDisabled, int nHot)
{
    m_nNormal = nNormal;
    m_nPressed = nPressed;
    m_nDisabled = nDisabled;
    m_nHot = nHot;
    update();
}

void CSkinButton::SetKeyboardRepeat(const KeyboardRepeat& repeat)
{
    m_repeat = repeat;
    m_bRepeatSet = true;
    ApplyRepeat();
}

void CSkinButton::ApplyRepeat()
{
    const bool bRepeat = m_dwSkinStyle & SKIN_AUTO_REPEAT;
    // Without an explicit timing, the desktop's timing is read again each time auto-repeat is
    // applied.
    if (bRepeat && !m_bRepeatSet)
        m_repeat = KeyboardRepeat::Platform();
    setAutoRepeat(bRepeat);
    setAutoRepeatDelay(m_repeat.nDelayMs);
    setAutoRepeatInterval(m_repeat.nIntervalMs);
}

int CSkinButton::CurrentImage() const
{
    if (!HasSkin())
        return -1;
    // The order is disabled, then pressed, then hot. Hot means the mouse is over the button in
    // hover mode, and keyboard focus otherwise.
    int nImage = m_nNormal;
    // A disabled button never lights up, even when the mouse was over it as it was disabled.
    if (!isEnabled())
        nImage = m_nDisabled;
    else if (isDown())
        nImage = m_nPressed;
    else if ((m_dwSkinStyle & SKIN_HOVER) ? m_bMouseOver : hasFocus())
        nImage = m_nHot;
    // An index without a frame falls back to normal, then to 0: on a two-frame strip a disabled
    // button shows frame 0.
    if (nImage < 0 || nImage >= m_frames.size())
        nImage = m_nNormal;
    if (nImage < 0 || nImage >= m_frames.size())
        nImage = 0;
    return nImage;
}

QSize CSkinButton::sizeHint() const
{
    if ((m_dwSkinStyle & SKIN_SIZE_TO_IMAGE) && HasSkin())
        return m_frames.first().size();
    return QPushButton::sizeHint();
}

void CSkinButton::paintEvent(QPaintEvent*)
{
    if (!HasSkin())
        return;
    if (m_imageSize != size())
        BuildImages();
    if (m_images.isEmpty())
        return;
    QPainter painter(this);
    const int nImage = CurrentImage();
    const bool bEdges = m_dwSkinStyle & (SKIN_THIN_BORDER | SKIN_BORDER);
    const bool bPressedImage = m_nPressed >= 0 && m_nPressed < m_images.size();
    // With edges but no pressed image, the image shifts one pixel down-right so that a press still
    // shows.
    const QPoint at = (isDown() && bEdges && !bPressedImage) ? QPoint(1, 1) : QPoint(0, 0);
    painter.drawPixmap(at, m_images.at(nImage));
    if (bEdges)
        DrawEdges(painter);
    DrawCaption(painter);
}

void CSkinButton::DrawEdges(QPainter& painter) const
{
    const bool bThin = m_dwSkinStyle & SKIN_THIN_BORDER;
    const QRect r = rect();
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    if (isDown()) {
        if (bThin)
            qDrawShadeRect(&painter, r, palette(), true, 1, 0);
        else
            qDrawWinPanel(&painter, r, palette(), true);
    } else if (!(m_dwSkinStyle & SKIN_HOVER) || m_bMouseOver) {
        if (bThin) {
            painter.setPen(light);
            painter.drawLine(r.topLeft(), r.topRight());
            painter.drawLine(r.topLeft(), r.bottomLeft());
            painter.setPen(dark);
            painter.drawLine(r.bottomLeft(), r.bottomRight());
            painter.drawLine(r.topRight(), r.bottomRight());
        } else {
            qDrawWinPanel(&painter, r, palette(), false);
        }
    }
    if (!(m_dwSkinStyle & SKIN_HOVER) && hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Inset by two edge widths, 4 pixels on each side, so it sits inside the three-dimensional
        // border.
        option.rect = r.adjusted(2 * kEdge, 2 * kEdge, -2 * kEdge, -2 * kEdge);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CSkinButton::DrawCaption(QPainter& painter) const
{
    const QString caption = text();
    if (caption.isEmpty())
        return;
    const int flags = Qt::TextShowMnemonic;
    const QRect measured = fontMetrics().boundingRect(rect(), flags, caption);
    // Centred by halving the spare room, as whole pixels.
    QRect place(QPoint((width() - measured.width()) / 2, (height() - measured.height()) / 2),
                measured.size());
    if (isDown())
        place.translate(1, 1);
    painter.setFont(font());
    if (!isEnabled()) {
        // Disabled text: a white copy one pixel down-right, under the grey text, gives the
        // embossed look.
        painter.setPen(kEmbossLight);
        painter.drawText(place.translated(1, 1), flags, caption);
        painter.setPen(kEmbossShadow);
        painter.drawText(place, flags, caption);
        return;
    }
    painter.setPen(m_crText.isValid() ? m_crText : palette().color(QPalette::ButtonText));
    painter.drawText(place, flags, caption);
}

void CSkinButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    if (HasSkin())
        BuildImages();
}

void CSkinButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!m_bMouseOver) {
        m_bMouseOver = true;
        update();
    }
}

void CSkinButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (m_bMouseOver) {
        m_bMouseOver = false;
        update();
    }
}

void CSkinButton::mouseMoveEvent(QMouseEvent* event)
{
    // The button holds the mouse from a press to the release and gets no leave meanwhile, so
    // the pointer's place says whether it is over the button. A move also lights a button
    // that got no enter (it was enabled or moved under a resting pointer).
    const bool bOver = rect().contains(event->position().toPoint());
    // Entering always lights the button. Leaving is handled here only while a button is held;
    // otherwise it is left to leaveEvent.
    if (bOver != m_bMouseOver && (bOver || event->buttons() != Qt::NoButton)) {
        m_bMouseOver = bOver;
        update();
    }
    QPushButton::mouseMoveEvent(event);
}

void CSkinButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // underMouse gives the pointer's place at the moment of the change, so the hot image is
        // right before any move.
        m_bMouseOver = underMouse();
        update();
    } else if (event->type() == QEvent::FontChange) {
        // The caption is measured from the font at paint time, so a repaint is enough.
        update();
    }
}
