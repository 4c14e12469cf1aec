#pragma once

#include <QListView>
#include <QStyledItemDelegate>

// A list of text lines over a model, each drawn in the colour its row gives for
// Qt::ForegroundRole; the selected line in the highlight colours, a disabled one in grey.
// A line appended at the end becomes the current, selected one and is scrolled into sight
// (when the event loop next turns, before the list is painted), so the newest line is always
// the one shown.
//
//     log->setModel(model); // rows with Qt::DisplayRole and Qt::ForegroundRole
class CColorListBox : public QListView
{
    Q_OBJECT

public:
    explicit CColorListBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;

private:
    void ShowNewest();

    bool m_bShowNewestPending = false;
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
