#include "controls/ColorListBox.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

CColorListBox::CColorListBox(QWidget* parent) : QListView(parent)
{
    setItemDelegate(new CColorItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void CColorListBox::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QListView::rowsInserted(parent, start, end);
    if (m_bShowNewestPending || parent != rootIndex() || end != model()->rowCount(parent) - 1)
        return;
    // Once per turn of the event loop, as Qt lays out its views: moving the current row lays
    // the list out, and a burst of lines is painted only after it anyway.
    m_bShowNewestPending = true;
    QMetaObject::invokeMethod(this, &CColorListBox::ShowNewest, Qt::QueuedConnection);
}

void CColorListBox::ShowNewest()
{
    m_bShowNewestPending = false;
    const int nRows = model() ? model()->rowCount(rootIndex()) : 0;
    if (nRows == 0)
        return;
    const QModelIndex newest = model()->index(nRows - 1, modelColumn(), rootIndex());
    selectionModel()->setCurrentIndex(newest, QItemSelectionModel::ClearAndSelect);
    scrollTo(newest);
}

void CColorListBox::paintEvent(QPaintEvent* event)
{
    QListView::paintEvent(event);
    // An empty list with the focus shows where the first line would go.
    const bool bEmpty = !model() || model()->rowCount(rootIndex()) == 0;
    if (bEmpty && hasFocus()) {
        QPainter painter(viewport());
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = QRect(0, 0, viewport()->width(), fontMetrics().height());
        option.backgroundColor = palette().color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CColorItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    painter->save();
    const bool bSelected = option.state & QStyle::State_Selected;
    const bool bEnabled = option.state & QStyle::State_Enabled;
    const QPalette::ColorGroup group = bEnabled ? QPalette::Active : QPalette::Disabled;
    if (bSelected)
        painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));

    // The focus frame goes under the text: some styles fill it translucently.
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = option.rect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.backgroundColor =
            option.palette.color(group, bSelected ? QPalette::Highlight : QPalette::Base);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style)
            style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    QColor color;
    if (bSelected)
        color = option.palette.color(group, QPalette::HighlightedText);
    else if (!bEnabled)
        color = option.palette.color(QPalette::Disabled, QPalette::Text);
    else
        color = index.data(Qt::ForegroundRole).value<QColor>();
    painter->setPen(color);
    painter->setFont(option.font);
    const QString text = index.data(Qt::DisplayRole).toString();
    painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);

    painter->restore();
}

QSize CColorItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    const QFontMetrics metrics(option.font);
    return QSize(metrics.horizontalAdvance(text) + 4, metrics.height() + 2);
}
