#pragma once

#include <QListView>
#include <QStyledItemDelegate>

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

public Q_SLOTS:
    void CopySelection();
    void Find();
    void FindAgain();
    void Save();
    void Clear();

protected:
    void paintEvent(QPaintEvent* event) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void ShowNewest();
    bool IsAtNewest() const;
    QAction* AddOwnAction(const QString& text, const QKeySequence& keys,
                          void (CColorListBox::*slot)());

    bool m_bShowNewestPending = false;
    bool m_bFollow = true;
    QString m_strFind;
    QList<QAction*> m_ownActions;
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
