#pragma once

#include "admin/AdminTable.h"

#include <QAbstractTableModel>

// One administration table as rows and columns for a view. Sorting goes by SortRole, in
// which numbers compare as numbers.
class CAdminTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int SortRole = Qt::UserRole + 1;

    explicit CAdminTableModel(QObject* parent = nullptr);

    void SetTable(const AdminTable& table);
    const AdminTable& Table() const { return m_table; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    AdminTable m_table;
};
