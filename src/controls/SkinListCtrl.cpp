/*
 * Sets QTreeView up as a flat list with whole-row, single selection and a header that neither
 * clicks nor moves, and adds row helpers over its selection model. SetSkin swaps in the skinned
 * header and delegate once. drawRow overlays a marker on the row given to SetDropRow.
 * keyPressEvent turns four keys into signals.
 */
#include "controls/SkinListCtrl.h"

#include "controls/Artwork.h"
#include "controls/SkinHeaderCtrl.h"
#include "controls/SkinItemDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>

CSkinListCtrl::CSkinListCtrl(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTextElideMode(Qt::ElideRight);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CSkinListCtrl::AutoSizeColumns()
{
    if (!model())
        return;
    // Contents are measured on the rows around the visible ones (the header's precision), so
    // a huge folder costs no more to fit than a small one.
    setUpdatesEnabled(false);
    for (int column = 0; column < model()->columnCount(); ++column) {
        const int contents = sizeHintForColumn(column);
        const int title = header()->sectionSizeHint(column);
        // Example: contents 120 and title 48 give 120; an empty column with an empty title gets
        // the 10-pixel floor.
        header()->resizeSection(column, std::max({contents, title, 10}));
    }
    setUpdatesEnabled(true);
}

void CSkinListCtrl::SetMultiSelect(bool bOn)
{
    setSelectionMode(bOn ? QAbstractItemView::ExtendedSelection
                         : QAbstractItemView::SingleSelection);
}

int CSkinListCtrl::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndex current = selectionModel()->currentIndex();
    // The current index can sit on a row that is no longer selected, for example after a
    // Ctrl-click, so selection is checked first.
    if (current.isValid() && selectionModel()->isRowSelected(current.row()))
        return current.row();
    const QList<int> rows = SelectedRows();
    return rows.isEmpty() ? -1 : rows.first();
}

QList<int> CSkinListCtrl::SelectedRows() const
{
    QList<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // selectedRows gives no top-to-bottom order, so the rows are sorted.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CSkinListCtrl::SetDropRow(int row)
{
    // An unchanged row returns early, so a drag that reports the same row on every move does not
    // repaint.
    if (row == m_nDropRow)
        return;
    m_nDropRow = row;
    viewport()->update();
}

void CSkinListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const
{
    QTreeView::drawRow(painter, option, index);
    if (index.row() != m_nDropRow || m_nDropRow < 0)
        return;
    // A frame and a light wash in the selection colour, so the selection still shows.
    const QColor colour = palette().color(QPalette::Active, QPalette::Highlight);
    QColor wash = colour;
    wash.setAlpha(60);
    // Shrunk by one at right and bottom, with the 2-pixel pen inset a further pixel, so the frame
    // stays inside the row's rect.
    const QRect rect = option.rect.adjusted(0, 0, -1, -1);
    painter->save();
    painter->fillRect(rect, wash);
    painter->setPen(QPen(colour, 2));
    painter->drawRect(rect.adjusted(1, 1, 0, 0));
    painter->restore();
}

void CSkinListCtrl::SelectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndex index = model()->index(row, 0);
    // Row -1 or past the end gives an invalid index, which clears the selection.
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    // ClearAndSelect with Rows leaves this row alone selected and current, even in multi-select
    // mode.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    scrollTo(index);
}

void CSkinListCtrl::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Taken here, so that the window's default button does not get it as well.
        event->accept();
        emit returnPressed();
        return;
    case Qt::Key_Delete:
        event->accept();
        emit deletePressed();
        return;
    case Qt::Key_F2:
        event->accept();
        emit renamePressed();
        return;
    case Qt::Key_F5:
        event->accept();
        emit refreshPressed();
        return;
    default:
        // Arrows, Ctrl+A and every other key keep the view's own handling.
        QTreeView::keyPressEvent(event);
    }
}

void CSkinListCtrl::SetSkin(bool bOn)
{
    // A latch: the first true installs both; later calls with either value change nothing.
    if (bOn && !m_bSkinOn) {
        CSkinHeaderCtrl::Install(this, Artwork::HeaderStrip());
        CSkinItemDelegate::Apply(this);
    }
    m_bSkinOn = m_bSkinOn || bOn;
}
