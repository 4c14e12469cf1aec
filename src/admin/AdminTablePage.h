#pragma once

#include "admin/AdminTable.h"

#include <QWidget>

class CAdminTableModel;
class QAction;
class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QSortFilterProxyModel;
class QTreeView;

// One tab of live administration: the table's title and a refresh button above a sortable
// table whose rows carry actions (context menu, their keys, double-click for the default).
// A refresh keeps the selected row, found again by its key column.
class CAdminTablePage : public QWidget
{
    Q_OBJECT

public:
    explicit CAdminTablePage(const QString& name, QWidget* parent = nullptr);

    // The table to show and the column that tells its rows apart (-1: the whole row).
    void SetTable(const AdminTable& table, int nKeyColumn);
    const AdminTable& Table() const;
    // The selected row's fields in the table's column order; empty when none is selected.
    QStringList SelectedRow() const;
    void SelectRow(int nTableRow);

    // Adds an action to the context menu (and its keys to the table); a null one adds a
    // separator. The default one also runs on double-click.
    void AddAction(QAction* action, bool bDefault = false);
    // Controls placed in the top bar before the refresh button.
    QHBoxLayout* Bar() const { return m_pBar; }
    QTreeView* View() const { return m_pView; }
    QPushButton* RefreshButton() const { return m_pRefresh; }
    // The row actions as a context menu, for the caller to show.
    QMenu* CreateMenu(QWidget* parent) const;

Q_SIGNALS:
    void refreshRequested();
    // The selection or the table changed: the actions' enabled states are out of date.
    void rowChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowMenu(const QPoint& pos);

    CAdminTableModel* m_pModel;
    QSortFilterProxyModel* m_pProxy;
    QTreeView* m_pView;
    QLabel* m_pTitle;
    QHBoxLayout* m_pBar;
    QPushButton* m_pRefresh;
    QList<QAction*> m_actions;
    QAction* m_pDefault = nullptr;
};
