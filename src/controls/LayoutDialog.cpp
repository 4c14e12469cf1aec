/*
 * Records the rectangles of the controls a subclass's table lists, then moves them on each resize
 * by the change from the recorded client size. InitLayout folds BEGIN/END marker rows into the
 * first member's flags and a member count. UpdateLayout places lone controls by a plain offset and
 * group members in proportion within the group's bounding box. InitLayout must run first, because
 * until then the entry list is empty and resizing moves nothing.
 */
#include "controls/LayoutDialog.h"

#include <QResizeEvent>
#include <QVariant>

namespace {

constexpr quint32 kPlacementFlags =
    LAYOUT_SIZE_X | LAYOUT_SIZE_Y | LAYOUT_MOVE_X | LAYOUT_MOVE_Y | LAYOUT_REPAINT;

const LayoutTableRow kEmptyTable[] = {{-1, 0}};

int GroupSize(quint32 flags)
{
    // Bits 16-23 hold the member count that InitLayout writes into a group's first entry.
    return int((flags >> 16) & 0xFF);
}

QRect CurrentRect(const LayoutEntry& entry)
{
    // A control deleted since InitLayout leaves its guarded pointer null, and an empty rectangle
    // then stands in for it.
    return entry.widget ? entry.widget->geometry() : QRect();
}

} // namespace

CLayoutDialog::CLayoutDialog(QWidget* parent, const QFont& font) : CTemplateDialog(parent, font)
{
    SetResizable(true);
    setSizeGripEnabled(false);
}

const LayoutTableRow* CLayoutDialog::GetLayoutTable() const
{
    return kEmptyTable;
}

QWidget* CLayoutDialog::FindControl(int id) const
{
    // When two children share an id, the first one found wins.
    const auto children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const QVariant value = child->property("controlId");
        if (value.isValid() && value.toInt() == id)
            return child;
    }
    return nullptr;
}

void CLayoutDialog::InitLayout(bool bMinTrack, Qt::WindowFlags requiredFlags)
{
    // Flags are set only when some are missing, because setWindowFlags re-creates the window and
    // hides it.
    if ((windowFlags() & requiredFlags) != requiredFlags)
        setWindowFlags(windowFlags() | requiredFlags);

    m_layout.clear();
    m_nInitialWidth = m_nInitialHeight = 0;
    m_nMinTrackWidth = m_nMinTrackHeight = -1;

    m_nInitialWidth = width();
    m_nInitialHeight = height();
    if (bMinTrack) {
        // Qt limits the client size, which holds the window's size with its frame too.
        m_nMinTrackWidth = width();
        m_nMinTrackHeight = height();
        setMinimumSize(m_nMinTrackWidth, m_nMinTrackHeight);
    }

    int nGroupStart = -1;
    for (const LayoutTableRow* row = GetLayoutTable(); row; ++row) {
        if (row->id == -1) {
            if (row->flags == 0)
                break;
            if (row->flags == LAYOUT_BEGIN_GROUP) {
                // The group starts at the next entry appended; ids that are not found are skipped
                // and never counted.
                nGroupStart = int(m_layout.size());
            } else if (row->flags == LAYOUT_END_GROUP && nGroupStart >= 0) {
                // A group whose controls were all missing adds nothing, so there is no first
                // member to mark.
                if (nGroupStart < m_layout.size()) {
                    LayoutEntry& first = m_layout[nGroupStart];
                    // For example, a start of 2 with five entries recorded gives a count of 3,
                    // stored as 0x30000.
                    const quint32 count = quint32(m_layout.size() - nGroupStart) & 0xFF;
                    first.flags = (first.flags & ~0x00FF0000u) | (count << 16);
                }
                nGroupStart = -1;
            }
            continue;
        }
        QWidget* widget = FindControl(row->id);
        if (!widget)
            continue;
        LayoutEntry entry;
        entry.id = row->id;
        entry.flags = row->flags;
        if (nGroupStart >= 0 && m_layout.size() == nGroupStart)
            entry.flags |= LAYOUT_BEGIN_GROUP;
        const QRect rect = widget->geometry();
        entry.left = rect.x();
        entry.top = rect.y();
        entry.right = rect.x() + rect.width();
        entry.bottom = rect.y() + rect.height();
        entry.widget = widget;
        m_layout.append(entry);
    }
}

int CLayoutDialog::Neighbour(const LayoutEntry& a, const LayoutEntry& b, bool& bHorizontal) const
{
    const quint32 sizing = LAYOUT_SIZE_X | LAYOUT_SIZE_Y;
    if (!(a.flags & sizing) || !(b.flags & sizing))
        return -1;
    const QRect ra = CurrentRect(a);
    const QRect rb = CurrentRect(b);
    // The X test comes first, so a pair that stretches both ways is treated only as side by side.
    if ((a.flags & LAYOUT_SIZE_X) && (b.flags & LAYOUT_SIZE_X)) {
        bHorizontal = true;
        // b is a neighbour only if it now starts at or past a's right edge; its recorded left is
        // returned.
        return rb.x() >= ra.x() + ra.width() ? b.left : -1;
    }
    if ((a.flags & LAYOUT_SIZE_Y) && (b.flags & LAYOUT_SIZE_Y)) {
        bHorizontal = false;
        return rb.y() >= ra.y() + ra.height() ? b.top : -1;
    }
    return -1;
}

void CLayoutDialog::UpdateLayout(int cx, int cy)
{
    for (qsizetype i = 0; i < m_layout.size();) {
        const LayoutEntry& entry = m_layout[i];
        if (!(entry.flags & LAYOUT_BEGIN_GROUP)) {
            PlaceControl(cx, cy, nullptr, entry, false, -1, -1);
            ++i;
            continue;
        }
        // A count of 0 still advances by one entry, and a count past the end of the list is cut to
        // it.
        const qsizetype n = qMax(1, GroupSize(entry.flags));
        const qsizetype end = qMin(i + n, m_layout.size());
        QRect group;
        int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
        for (qsizetype j = i; j < end; ++j) {
            left = qMin(left, m_layout[j].left);
            top = qMin(top, m_layout[j].top);
            right = qMax(right, m_layout[j].right);
            bottom = qMax(bottom, m_layout[j].bottom);
        }
        // The bounding box of the members' recorded rectangles: its left and top stay fixed while
        // its width and height are scaled.
        group.setCoords(left, top, right, bottom); // right/bottom exclusive here
        for (qsizetype j = i; j < end; ++j) {
            int nNeighbourX = -1, nNeighbourY = -1;
            if (j + 1 < end) {
                bool bHorizontal = false;
                const int value = Neighbour(m_layout[j], m_layout[j + 1], bHorizontal);
                (bHorizontal ? nNeighbourX : nNeighbourY) = value;
            }
            PlaceControl(cx, cy, &group, m_layout[j], true, nNeighbourX, nNeighbourY);
        }
        i = end;
    }
    update();
}

void CLayoutDialog::PlaceControl(int cx, int cy, const QRect* group, const LayoutEntry& entry,
                                 bool bMember, int nNeighbourX, int nNeighbourY)
{
    if (!entry.widget)
        return;
    // Measured from the recorded client size, so each placement starts afresh from the recorded
    // rectangle.
    const int dx = cx - m_nInitialWidth;
    const int dy = cy - m_nInitialHeight;
    const QRect current = entry.widget->geometry();
    int left = current.x(), top = current.y();
    int right = current.x() + current.width(), bottom = current.y() + current.height();
    const quint32 flags = entry.flags;

    // A lone control with SIZE_X: recorded 10..60, with the width grown by 40, becomes 10..100.
    // MOVE_X shifts both edges instead.
    if (!bMember || !group) {
        if (flags & (LAYOUT_SIZE_X | LAYOUT_MOVE_X)) {
            right = entry.right + dx;
            if (flags & LAYOUT_MOVE_X)
                left = entry.left + dx;
        }
        if (flags & (LAYOUT_SIZE_Y | LAYOUT_MOVE_Y)) {
            bottom = entry.bottom + dy;
            if (flags & LAYOUT_MOVE_Y)
                top = entry.top + dy;
        }
    } else {
        // The group keeps its left/top edge and takes the whole size change.
        const int gLeft = group->left(), gTop = group->top();
        const int w = group->right() - gLeft, h = group->bottom() - gTop;
        auto scale = [](int v, int from, int to) {
            // A zero-size group keeps its offsets unscaled instead of dividing by zero.
            return from == 0 ? v : CDialogUnits::MulDiv(v, to, from);
        };
        if (flags & (LAYOUT_SIZE_X | LAYOUT_MOVE_X)) {
            // Offsets from the group's left edge grow by (w + dx) / w; a control that only moves
            // keeps its width.
            left = gLeft + scale(entry.left - gLeft, w, w + dx);
            if (!(flags & LAYOUT_SIZE_X))
                right = left + (entry.right - entry.left);
            else if (nNeighbourX == -1)
                right = gLeft + scale(entry.right - gLeft, w, w + dx);
            else
                right = gLeft + scale(nNeighbourX - gLeft, w, w + dx) - (nNeighbourX - entry.right);
        }
        if (flags & (LAYOUT_SIZE_Y | LAYOUT_MOVE_Y)) {
            top = gTop + scale(entry.top - gTop, h, h + dy);
            if (!(flags & LAYOUT_SIZE_Y))
                bottom = top + (entry.bottom - entry.top);
            else if (nNeighbourY == -1)
                bottom = gTop + scale(entry.bottom - gTop, h, h + dy);
            else
                bottom = gTop + scale(nNeighbourY - gTop, h, h + dy) - (nNeighbourY - entry.bottom);
        }
    }

    if (flags & LAYOUT_REPAINT)
        entry.widget->update();
    // Geometry is set only for a row with some flag; a control listed with none stays where it is.
    if (flags & kPlacementFlags)
        entry.widget->setGeometry(left, top, right - left, bottom - top);
}

void CLayoutDialog::resizeEvent(QResizeEvent* event)
{
    CTemplateDialog::resizeEvent(event);
    // A minimized window is not laid out, so the controls keep their last places.
    if (windowState() & Qt::WindowMinimized)
        return;
    UpdateLayout(event->size().width(), event->size().height());
}
