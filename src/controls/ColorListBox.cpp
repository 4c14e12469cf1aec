#include "controls/ColorListBox.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

CColorListBox::CColorListBox(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new CColorItemDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setSortingEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

int CColorListBox::AddColorString(const QString& text, const QColor& color)
{
    auto* item = new QListWidgetItem(text);
    item->setData(kColorRole, color);
    addItem(item);
    return row(item);
}

QColor CColorListBox::ItemColor(int index) const
{
    const QListWidgetItem* line = item(index);
    return line ? line->data(kColorRole).value<QColor>() : QColor();
}

void CColorListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    // An empty list with the focus shows where the first line would go.
    if (count() == 0 && hasFocus()) {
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
        color = index.data(CColorListBox::kColorRole).value<QColor>();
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
