#pragma once

#include <QColor>
#include <QListWidget>
#include <QStyledItemDelegate>

// A list of text lines, each drawn in its own colour; the selected line in the highlight
// colours, a disabled one in grey. Lines are appended with AddColorString and never sorted;
// trimming and selecting are the owner's business.
//
//     int index = log->AddColorString(text, QColor(0, 0, 255));
//     log->setCurrentRow(index);
class CColorListBox : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int kColorRole = Qt::UserRole + 1;

    explicit CColorListBox(QWidget* parent = nullptr);

    // Appends the line; returns its index, or a negative value when it was refused.
    int AddColorString(const QString& text, const QColor& color);
    QColor ItemColor(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Paints one line of a CColorListBox.
class CColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
