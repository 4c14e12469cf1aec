#pragma once

#include <QTreeView>

// A report-style list: rows of columns, one selected row at a time unless the owner allows
// more, the whole row selected, headers that do not sort. Rows all have the same height, so a
// view of a hundred thousand rows scrolls without measuring them. Enter, Delete, F2 and F5
// are reported as signals so that the owner can treat them like a double-click and its
// delete, rename and refresh commands.
class CSkinListCtrl : public QTreeView
{
    Q_OBJECT

public:
    explicit CSkinListCtrl(QWidget* parent = nullptr);

    // The painted look is switched on here; until it comes, the platform look is kept.
    // Installs the skinned header and the selection colours; switching off is not supported.
    void SetSkin(bool bOn);
    bool IsSkinOn() const { return m_bSkinOn; }

    // Fits every column to the wider of its contents and its title, at least 10 pixels.
    void AutoSizeColumns();
    // Ctrl and Shift with clicks and arrows, and Ctrl+A, select many rows.
    void SetMultiSelect(bool bOn);
    // The current row when it is selected, else the first selected row, or -1.
    int SelectedRow() const;
    // Every selected row, top to bottom.
    QList<int> SelectedRows() const;
    // Selects, focuses and shows the row alone; -1 clears the selection.
    void SelectRow(int row);
    // Marks the row that something dragged over the list would land in; -1 marks none.
    void SetDropRow(int row);
    int DropRow() const { return m_nDropRow; }

Q_SIGNALS:
    void returnPressed();
    void deletePressed();
    void renamePressed();
    void refreshPressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    bool m_bSkinOn = false;
    int m_nDropRow = -1;
};
