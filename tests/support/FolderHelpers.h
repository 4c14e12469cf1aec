#pragma once

#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/FolderModel.h"
#include "controls/SkinListCtrl.h"

#include <QStringList>
#include <QTest>

// Reading and driving the folder view of a main window as a user sees it.
namespace FolderHelpers {

inline QStringList names(const CConsoleDlg& dlg)
{
    QStringList names;
    const CFolderModel* model = dlg.Browser()->Model();
    for (int row = 0; row < model->rowCount(); ++row)
        names << model->index(row, CFolderModel::kNameColumn).data().toString();
    return names;
}

inline QString cell(const CConsoleDlg& dlg, const QString& name, int column)
{
    const int row = int(names(dlg).indexOf(name));
    return dlg.Browser()->Model()->index(row, column).data().toString();
}

inline QString selected(const CConsoleDlg& dlg)
{
    const int row = dlg.FolderList()->SelectedRow();
    return row < 0 ? QString() : names(dlg).value(row);
}

inline void select(CConsoleDlg& dlg, const QString& name)
{
    CSkinListCtrl* list = dlg.FolderList();
    const QModelIndex index = list->model()->index(int(names(dlg).indexOf(name)), 0);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

inline void doubleClick(CConsoleDlg& dlg, const QString& name)
{
    CSkinListCtrl* list = dlg.FolderList();
    const QModelIndex index = list->model()->index(int(names(dlg).indexOf(name)), 0);
    list->scrollTo(index);
    // The view takes a double-click only on the row the button went down on.
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Presses a key on the list with the focus on it.
inline void key(CConsoleDlg& dlg, Qt::Key key)
{
    dlg.FolderList()->setFocus();
    QTest::keyClick(dlg.FolderList(), key);
}

} // namespace FolderHelpers
