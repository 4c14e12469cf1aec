#pragma once

#include <QStyledItemDelegate>

class QAbstractItemView;

// Draws selected cells in white on RGB(49, 106, 197) whatever the style, and whether or not
// the view has the focus or its window is active. Other cells are drawn as usual.
class CSkinItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr QRgb kSelectedText = 0xFFFFFFFF;       // RGB(255, 255, 255)
    static constexpr QRgb kSelectedBackground = 0xFF316AC5; // RGB(49, 106, 197)

    explicit CSkinItemDelegate(QObject* parent = nullptr);

    // Gives the view this delegate and the same colours in its palette (active, inactive), so
    // that the parts a view paints itself, between and beside cells, match.
    static void Apply(QAbstractItemView* view);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
