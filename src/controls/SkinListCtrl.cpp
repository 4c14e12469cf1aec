#include "controls/SkinListCtrl.h"

#include "controls/Artwork.h"
#include "controls/SkinHeaderCtrl.h"
#include "controls/SkinItemDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>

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
        header()->resizeSection(column, std::max({contents, title, 10}));
    }
    setUpdatesEnabled(true);
}

int CSkinListCtrl::SelectedRow() const
{
    if (!selectionModel())
        return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    int first = -1;
    for (const QModelIndex& index : rows) {
        if (first < 0 || index.row() < first)
            first = index.row();
    }
    return first;
}

void CSkinListCtrl::SelectRow(int row)
{
    if (!model() || !selectionModel())
        return;
    const QModelIndex index = model()->index(row, 0);
    if (!index.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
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
    default:
        QTreeView::keyPressEvent(event);
    }
}

void CSkinListCtrl::SetSkin(bool bOn)
{
    if (bOn && !m_bSkinOn) {
        CSkinHeaderCtrl::Install(this, Artwork::HeaderStrip());
        CSkinItemDelegate::Apply(this);
    }
    m_bSkinOn = m_bSkinOn || bOn;
}
