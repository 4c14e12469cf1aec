/*
 * Builds one administration tab: a title label and a refresh button above a tree view, which shows
 * a CAdminTableModel through a sort proxy. Rows live in two index spaces, the view's sorted order
 * and the table's own order, and SelectedRow, SelectRow and ShowMenu map between them through the
 * proxy. Each action added with AddAction goes both on the page, where its shortcut applies while
 * focus is inside the page, and into the context menu. The default action also runs on a
 * double-click and on Enter. SetTable replaces the data, then selects again the row that has the
 * same key.
 */
#include "admin/AdminTablePage.h"

#include "admin/AdminTableModel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTreeView>
#include <QVBoxLayout>

CAdminTablePage::CAdminTablePage(const QString& name, QWidget* parent)
    : QWidget(parent), m_pModel(new CAdminTableModel(this)),
      m_pProxy(new QSortFilterProxyModel(this)), m_pView(new QTreeView(this)),
      m_pTitle(new QLabel(this)), m_pBar(new QHBoxLayout),
      m_pRefresh(new QPushButton(tr("重新整理"), this))
{
    setObjectName(name + QStringLiteral("Page"));
    m_pView->setObjectName(name + QStringLiteral("Table"));
    m_pRefresh->setObjectName(name + QStringLiteral("RefreshButton"));
    m_pTitle->setObjectName(name + QStringLiteral("Title"));
    m_pTitle->setText(tr("尚未讀取。"));

    m_pProxy->setSourceModel(m_pModel);
    // Sorting reads SortRole rather than the displayed text, so numeric columns order by value and
    // not by their digits as text.
    m_pProxy->setSortRole(CAdminTableModel::SortRole);
    m_pProxy->setSortLocaleAware(true);
    m_pView->setModel(m_pProxy);
    m_pView->setRootIsDecorated(false);
    m_pView->setUniformRowHeights(true);
    m_pView->setAllColumnsShowFocus(true);
    m_pView->setAlternatingRowColors(true);
    m_pView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pView->setSortingEnabled(true);
    // Column -1 leaves the rows in the order the server sent them, while header clicks can still
    // sort.
    m_pView->sortByColumn(-1, Qt::AscendingOrder); // the server's order until a header is clicked
    m_pView->header()->setSortIndicatorShown(true);
    m_pView->header()->setSectionsClickable(true);
    m_pView->setContextMenuPolicy(Qt::CustomContextMenu);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    m_pBar->addWidget(m_pTitle, 1);
    m_pBar->addWidget(m_pRefresh);
    layout->addLayout(m_pBar);
    layout->addWidget(m_pView, 1);

    // The button only emits a signal; the owner decides which listing to send.
    connect(m_pRefresh, &QPushButton::clicked, this, &CAdminTablePage::refreshRequested);
    connect(m_pView, &QWidget::customContextMenuRequested, this, &CAdminTablePage::ShowMenu);
    connect(m_pView, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && m_pDefault && m_pDefault->isEnabled())
            m_pDefault->trigger();
    });
    // Enter is caught in eventFilter before the view can use it.
    m_pView->installEventFilter(this);
    connect(m_pView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CAdminTablePage::rowChanged);
    // A reset replaces every row, so listeners are told to recheck the action states just as they
    // are for a selection change.
    connect(m_pModel, &QAbstractItemModel::modelReset, this, &CAdminTablePage::rowChanged);
}

const AdminTable& CAdminTablePage::Table() const
{
    return m_pModel->Table();
}

void CAdminTablePage::SetTable(const AdminTable& table, int nKeyColumn)
{
    // The selection is read before the model reset, because the reset drops it.
    const QStringList selected = SelectedRow();
    // Columns are sized to their contents only when the header changes, so refreshing the same
    // table keeps the widths the user set.
    const bool bColumnsChanged = table.columns != Table().columns;
    m_pModel->SetTable(table);
    m_pTitle->setText(table.title);
    if (bColumnsChanged) {
        for (int i = 0; i < table.columns.size(); ++i)
            m_pView->resizeColumnToContents(i);
    }
    if (selected.isEmpty())
        return;
    for (int row = 0; row < table.rows.size(); ++row) {
        const QStringList& fields = table.rows[row];
        // With a key column, a row matches on that field alone, so session ID 3 is found again
        // even if its other fields changed. Without one, or when the row is too short, the whole
        // row must be equal. The first match wins.
        const bool bSame = nKeyColumn >= 0 && nKeyColumn < fields.size()
                               ? fields[nKeyColumn] == selected.value(nKeyColumn)
                               : fields == selected;
        if (bSame) {
            SelectRow(row);
            return;
        }
    }
}

QStringList CAdminTablePage::SelectedRow() const
{
    const QModelIndexList rows = m_pView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return {};
    // The selected index is in sorted order. Mapping it through the proxy gives the table's own
    // row, and value() turns an out-of-range row into an empty list.
    const int row = m_pProxy->mapToSource(rows.first()).row();
    return Table().rows.value(row);
}

void CAdminTablePage::SelectRow(int nTableRow)
{
    // A row outside the table maps to an invalid index, so the selection is cleared instead.
    const QModelIndex index = m_pProxy->mapFromSource(m_pModel->index(nTableRow, 0));
    if (!index.isValid()) {
        m_pView->clearSelection();
        return;
    }
    m_pView->setCurrentIndex(index);
    // ClearAndSelect with Rows replaces any earlier selection with the whole row, in line with
    // single-row selection.
    m_pView->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect |
                                                 QItemSelectionModel::Rows);
    m_pView->scrollTo(index);
}

void CAdminTablePage::AddAction(QAction* action, bool bDefault)
{
    if (!action) {
        // The null entry is kept in the list; CreateMenu turns it into a separator at this
        // position.
        m_actions << nullptr;
        return;
    }
    m_actions << action;
    // The shortcut works only while focus is inside this page, so pages that share keys such as
    // Delete do not clash.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    action->setShortcutVisibleInContextMenu(true);
    addAction(action);
    if (bDefault)
        m_pDefault = action;
}

// Enter on a row is its default action, as a double-click is; the view would otherwise take
// the key for itself.
bool CAdminTablePage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pView && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A keypad Enter carries KeypadModifier. Masking it out lets both Enter keys count, while
        // any other modifier, as in Alt+Return, passes on to the actions.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_pDefault &&
            m_pDefault->isEnabled()) {
            m_pDefault->trigger();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CAdminTablePage::ShowMenu(const QPoint& pos)
{
    const QModelIndex index = m_pView->indexAt(pos);
    // A right-click on a row selects it first, so the menu acts on the row under the pointer. On
    // empty space the old selection stays.
    if (index.isValid())
        SelectRow(m_pProxy->mapToSource(index).row());
    // The menu is built anew for each click and deleted once exec returns. The actions survive,
    // because the page, not the menu, is their parent.
    QMenu* menu = CreateMenu(this);
    menu->exec(m_pView->viewport()->mapToGlobal(pos));
    delete menu;
}

QMenu* CAdminTablePage::CreateMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(objectName() + QStringLiteral("Menu"));
    for (QAction* action : std::as_const(m_actions)) {
        if (action)
            menu->addAction(action);
        else
            menu->addSeparator();
    }
    // The default action is the one shown as the menu's default item.
    if (m_pDefault)
        menu->setDefaultAction(m_pDefault);
    return menu;
}
