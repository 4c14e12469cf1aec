#pragma once

#include <QListView>
#include <QStyledItemDelegate>

#include <deque>

class QTimer;

// A list of text lines over a model, each drawn in the colour its row gives for
// Qt::ForegroundRole; selected lines in the highlight colours, a disabled one in grey. Lines
// are as wide as their text, so the horizontal scroll range reaches the end of the widest one.
//
// While the view shows its last line, a line appended at the end is scrolled into sight (when
// the event loop next turns, before the list is painted) without being selected, so the newest
// line is shown in its own colour. A reader who scrolled up stays where they are.
//
// Lines can be selected and copied (Ctrl+C), all selected, saved to a file, searched (Ctrl+F,
// F3 for the next match) and, when the model allows removing rows, cleared. The context menu
// offers these, then the actions added with addAction().
//
//     log->setModel(model); // rows with Qt::DisplayRole and Qt::ForegroundRole
class CColorListBox : public QListView
{
    Q_OBJECT

public:
    explicit CColorListBox(QWidget* parent = nullptr);

    // The selected lines in the order they stand, one per line.
    QString SelectedText() const;
    // Selects and shows the next line, after the current one and wrapping round, that contains
    // the text (case-insensitively). False when no line does.
    bool FindNext(const QString& text);
    // Writes every line to the file as UTF-8, one per line. False when it could not be written.
    bool SaveTo(const QString& fileName) const;
    // The width of the widest line measured so far, in pixels; 0 before any.
    int WidestLine() const { return m_nWidest; }

public Q_SLOTS:
    void CopySelection();
    void Find();
    void FindAgain();
    void Save();
    void Clear();

    void setModel(QAbstractItemModel* model) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void reset() override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowNewest();
    void MeasureLines();
    bool IsAtNewest() const;
    QAction* AddOwnAction(const QString& text, const QKeySequence& keys,
                          void (CColorListBox::*slot)());

    bool m_bShowNewestPending = false;
    bool m_bFollow = true;
    // Each row's text width, -1 until measured. Lines are measured in batches, at most every
    // 100 ms: a listing that streams through the log would otherwise measure every line it
    // pushes out again at once.
    std::deque<int> m_widths;
    int m_nWidest = 0;
    QTimer* m_pMeasure = nullptr;
    QString m_strFind;
    QList<QAction*> m_ownActions;
};

// Paints one line of a CColorListBox; every line is as wide as the widest one the list holds.
class CColorItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
