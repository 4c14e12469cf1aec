/*
 * Presents one AdminTable to Qt views. Rows and columns come straight from the held table and
 * headers from its column names. SortRole gives each field a text form that sorts numbers in
 * numeric order. SetTable replaces the whole table inside a model reset, so views and proxies drop
 * their old indexes before they read the new rows.
 */
#include "admin/AdminTableModel.h"

CAdminTableModel::CAdminTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void CAdminTableModel::SetTable(const AdminTable& table)
{
    beginResetModel();
    m_table = table;
    endResetModel();
}

int CAdminTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int CAdminTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columns.size());
}

QVariant CAdminTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_table.rows.size())
        return {};
    // QList::value gives an empty string for a column past the row's end, so a short row shows
    // blank fields instead of reading out of range.
    const QString& field = m_table.rows[index.row()].value(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return field;
    case SortRole: {
        // "10" after "9": whole numbers are padded to one width.
        bool bNumber = false;
        const qulonglong value = field.toULongLong(&bNumber);
        // A whole number becomes 20 digits with leading zeros, which holds any qulonglong. For
        // example, 9 becomes "…0009" and sorts before "…0010"; other text is returned unchanged.
        return bNumber ? QStringLiteral("%1").arg(value, 20, 10, QLatin1Char('0')) : field;
    }
    default:
        return {};
    }
}

QVariant CAdminTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= m_table.columns.size())
        return {};
    return m_table.columns[section];
}
