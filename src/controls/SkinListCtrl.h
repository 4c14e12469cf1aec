#pragma once

#include <QTreeView>

// A report-style list: rows of columns, one selected row at a time, the whole row selected,
// headers that do not sort. Rows all have the same height, so a view of a hundred thousand
// rows scrolls without measuring them. Enter and Delete are reported as signals so that the
// owner can treat them like a double-click and its delete command.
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
    // The selected row, or -1.
    int SelectedRow() const;
    // Selects, focuses and shows the row alone; -1 clears the selection.
    void SelectRow(int row);

Q_SIGNALS:
    void returnPressed();
    void deletePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_bSkinOn = false;
};
