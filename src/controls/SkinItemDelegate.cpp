#include "controls/SkinItemDelegate.h"

#include <QAbstractItemView>
#include <QPainter>

CSkinItemDelegate::CSkinItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CSkinItemDelegate::Apply(QAbstractItemView* view)
{
    QPalette palette = view->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, QColor::fromRgb(kSelectedBackground));
        palette.setColor(group, QPalette::HighlightedText, QColor::fromRgb(kSelectedText));
    }
    view->setPalette(palette);
    view->setItemDelegate(new CSkinItemDelegate(view));
}

void CSkinItemDelegate::initStyleOption(QStyleOptionViewItem* option,
                                        const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!(option->state & QStyle::State_Selected))
        return;
    // Drawn as an unselected cell in fixed colours: styles that paint their own highlight
    // (gradients, the desktop theme's, a paler one without focus) or tint the focused cell get
    // no say. In a one-row selection the colours already mark the focused row.
    option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
    option->backgroundBrush = QColor::fromRgb(kSelectedBackground);
    option->palette.setColor(QPalette::Text, QColor::fromRgb(kSelectedText));
    option->palette.setColor(QPalette::WindowText, QColor::fromRgb(kSelectedText));
}

void CSkinItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, QColor::fromRgb(kSelectedBackground));
    QStyledItemDelegate::paint(painter, option, index);
}
