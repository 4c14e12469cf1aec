/*
 * Paints a horizontal header's sections from frames cut by SkinStrip, and leaves painting to the
 * base class until frames are loaded or when the header is vertical. The mouse handlers store the
 * pointer in m_ptHover and repaint. FrameFor turns that point and the live left-button state into
 * frame 0, 1 or 2, and paintEvent draws each visible section with that frame and its elided title.
 * Install puts such a header on a QTreeView, carrying over the old header's settings and section
 * state.
 */
#include "controls/SkinHeaderCtrl.h"

#include "controls/SkinStrip.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>

CSkinHeaderCtrl::CSkinHeaderCtrl(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView(orientation, parent)
{
    // Tracking on both the widget and its viewport makes move events arrive with no button held,
    // so the hover frame follows the pointer.
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
}

bool CSkinHeaderCtrl::LoadSkin(const QImage& strip, int nFrames, int nBorder, QRgb key)
{
    QList<QPixmap> frames = SkinStrip::CutFrames(strip, nFrames, key);
    // A strip giving fewer than three frames is refused and the current frames stay, so once a
    // skin is in, frames 1 and 2 exist.
    if (frames.size() < 3)
        return false;
    m_frames = std::move(frames);
    m_nBorder = qMax(0, nBorder);
    viewport()->update();
    return true;
}

CSkinHeaderCtrl* CSkinHeaderCtrl::Install(QTreeView* view, const QImage& strip, int nFrames,
                                          int nBorder)
{
    QHeaderView* old = view->header();
    auto* header = new CSkinHeaderCtrl(Qt::Horizontal, view);
    header->LoadSkin(strip, nFrames, nBorder);
    QByteArray state;
    if (old) {
        header->setSectionsClickable(old->sectionsClickable());
        header->setSectionsMovable(old->sectionsMovable());
        header->setStretchLastSection(old->stretchLastSection());
        header->setDefaultAlignment(old->defaultAlignment());
        header->setMinimumSectionSize(old->minimumSectionSize());
        header->setHighlightSections(old->highlightSections());
        header->setSortIndicatorShown(old->isSortIndicatorShown());
        header->setFont(old->font());
        if (old->count() > 0)
            state = old->saveState();
    }
    // The saved state (sizes, order, hidden sections) is restored only after setHeader, which
    // gives the new header the view's model and so the sections to apply it to.
    view->setHeader(header);
    if (!state.isEmpty())
        header->restoreState(state);
    return header;
}

QRect CSkinHeaderCtrl::SectionRect(int logicalIndex) const
{
    return QRect(sectionViewportPosition(logicalIndex), 0, sectionSize(logicalIndex),
                 viewport()->height());
}

int CSkinHeaderCtrl::FrameFor(int logicalIndex) const
{
    // The hover point is in viewport coordinates, like SectionRect, and is (-1, -1) after a leave,
    // which no section contains.
    if (!sectionsClickable() || !SectionRect(logicalIndex).contains(m_ptHover))
        return 0;
    // The button state is read at paint time, so the pressed frame shows from the press's repaint
    // until the release's.
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) ? 2 : 1;
}

void CSkinHeaderCtrl::DrawFrame(QPainter& painter, int nFrame, const QRect& rect) const
{
    if (nFrame < 0 || nFrame >= m_frames.size())
        nFrame = 0;
    const QMargins borders(m_nBorder, m_nBorder, m_nBorder, m_nBorder);
    SkinStrip::DrawStretched(painter, rect, m_frames.at(nFrame), borders);
}

namespace {

// The title's room inside a section: 5 pixels on the left, 2 on the right, and one more for
// the pressed title's shift.
constexpr int kTextLeft = 5;
constexpr int kTextRight = 2;

} // namespace

QSize CSkinHeaderCtrl::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (HasSkin() && model() && orientation() == Qt::Horizontal) {
        const QString title = model()->headerData(logicalIndex, orientation()).toString();
        // Example: a 40-pixel title needs 40 + 5 + 2 + 1 = 48 pixels; a wider answer from the base
        // class wins.
        size.setWidth(qMax(size.width(),
                           fontMetrics().horizontalAdvance(title) + kTextLeft + kTextRight + 1));
    }
    return size;
}

void CSkinHeaderCtrl::paintEvent(QPaintEvent* event)
{
    if (!HasSkin() || orientation() != Qt::Horizontal) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    painter.setFont(font());
    painter.setPen(Qt::black); // the frames are light whatever the desktop's colours
    const int nHeight = viewport()->height();
    int nBandLeft = 0;
    // Sections are walked in visual order so moved ones paint where they show; nBandLeft ends at
    // the right edge of the rightmost visible section.
    for (int visual = 0; visual < count(); ++visual) {
        const int logical = logicalIndex(visual);
        if (isSectionHidden(logical))
            continue;
        QRect rect = SectionRect(logical);
        // Taken before the width test, so a zero-width section still moves the band's start.
        nBandLeft = qMax(nBandLeft, rect.right() + 1);
        if (rect.width() <= 0)
            continue;
        const int nFrame = FrameFor(logical);
        DrawFrame(painter, nFrame, rect);

        QRect text = rect.adjusted(kTextLeft, 0, -kTextRight, 0);
        // The pressed title shifts one pixel right and down; the extra pixel in
        // sectionSizeFromContents keeps it from being cut.
        if (nFrame == 2)
            text.translate(1, 1);
        const QString title =
            model() ? model()->headerData(logical, orientation()).toString() : QString();
        const QString shown =
            painter.fontMetrics().elidedText(title, Qt::ElideRight, qMax(0, text.width()));
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
    // The band right of the last section looks like a section at rest.
    const int nRight = viewport()->width() + 2;
    if (nBandLeft < nRight)
        DrawFrame(painter, 0, QRect(nBandLeft, 0, nRight - nBandLeft, nHeight));
}

void CSkinHeaderCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (sectionsClickable())
        m_bTracking = true;
    m_ptHover = event->position().toPoint();
    viewport()->update();
    QHeaderView::mouseMoveEvent(event);
}

void CSkinHeaderCtrl::mousePressEvent(QMouseEvent* event)
{
    // Stored before the base class handles the press, so the repaint already finds the pointer on
    // the pressed section.
    m_ptHover = event->position().toPoint();
    QHeaderView::mousePressEvent(event);
    viewport()->update();
}

void CSkinHeaderCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QHeaderView::mouseReleaseEvent(event);
    viewport()->update();
}

bool CSkinHeaderCtrl::viewportEvent(QEvent* event)
{
    // Only a header that tracked a move while clickable resets on leaving; a non-clickable one
    // draws frame 0 wherever the point is.
    if (event->type() == QEvent::Leave && m_bTracking) {
        m_bTracking = false;
        m_ptHover = QPoint(-1, -1);
        viewport()->update();
    }
    return QHeaderView::viewportEvent(event);
}
