/*
 * Keeps the remote folder view's rows in one vector and serves them to a Qt view, making each
 * cell's text, icon and tool tip from the record when asked. Rows arrive one at a time or in
 * batches with insert notices, leave singly with remove notices, and are emptied or reordered with
 * a model reset. Sort and the two Find methods give back row numbers, which callers use to select
 * a row again. Sizes and times are written with the locale captured here and its short date and
 * time formats.
 */
#include "console/FolderModel.h"

#include "console/DisplayText.h"
#include "console/FolderSorter.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

// The locale and both formats are read once here and then reused for every time cell.
CFolderModel::CFolderModel(QObject* parent)
    : QAbstractTableModel(parent), m_locale(QLocale()),
      m_strDateFormat(m_locale.dateFormat(QLocale::ShortFormat)),
      m_strTimeFormat(DisplayText::ShortTimeFormat(m_locale))
{
}

int CFolderModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : Count();
}

int CFolderModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumnCount;
}

QVariant CFolderModel::data(const QModelIndex& index, int role) const
{
    // An invalid index or a row past the end gives an empty value for every role.
    const FolderItem* item = index.isValid() ? Item(index.row()) : nullptr;
    if (!item)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return CellText(*item, index.column());
    case Qt::DecorationRole:
        // Only the name column has an icon; any image number other than kFolderImage takes the
        // file icon.
        if (index.column() == kNameColumn)
            return m_images[item->m_nImage == FolderItem::kFolderImage ? 0 : 1];
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        // Only file size cells get the exact count as a tool tip; folder cells show a label, not a
        // size.
        if (index.column() == kSizeColumn && !item->IsFolder())
            return ExactSizeText(*item);
        return {};
    default:
        return {};
    }
}

QVariant CFolderModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case kNameColumn:
        return tr("檔案名稱");
    case kSizeColumn:
        return tr("檔案大小");
    case kTimeColumn:
        return tr("更新時間");
    default:
        return {};
    }
}

void CFolderModel::SetImages(const QIcon& folder, const QIcon& file)
{
    m_images[0] = folder;
    m_images[1] = file;
    // With no rows nothing is shown, so no notice is needed; otherwise only the name column's
    // icons, from row 0 to the last, are redrawn.
    if (!m_items.empty())
        emit dataChanged(index(0, kNameColumn), index(Count() - 1, kNameColumn),
                         {Qt::DecorationRole});
}

const FolderItem* CFolderModel::Item(int row) const
{
    return row >= 0 && row < Count() ? &m_items[size_t(row)] : nullptr;
}

int CFolderModel::Append(FolderItem item)
{
    const int row = Count();
    beginInsertRows({}, row, row);
    m_items.push_back(std::move(item));
    endInsertRows();
    return row;
}

void CFolderModel::AppendAll(std::vector<FolderItem> items)
{
    if (items.empty())
        return;
    const int first = Count();
    // With 3 rows and 2 added, the notice covers rows 3 to 4.
    beginInsertRows({}, first, first + int(items.size()) - 1);
    // An empty model takes the whole vector by move instead of copying elements across.
    if (m_items.empty()) {
        m_items = std::move(items);
    } else {
        m_items.insert(m_items.end(), std::make_move_iterator(items.begin()),
                       std::make_move_iterator(items.end()));
    }
    endInsertRows();
}

void CFolderModel::RemoveItem(int row)
{
    // A row out of range is ignored without a notice.
    if (row < 0 || row >= Count())
        return;
    beginRemoveRows({}, row, row);
    m_items.erase(m_items.begin() + row);
    endRemoveRows();
}

void CFolderModel::Clear()
{
    beginResetModel();
    // Swapped out, so the memory of a big folder goes back now rather than at the next fill.
    std::vector<FolderItem>().swap(m_items);
    endResetModel();
}

int CFolderModel::Sort(int key, int trackedRow)
{
    const size_t n = m_items.size();
    // order maps each new position to the old row; with any key but 0 it stays the identity, and
    // the model is still reset.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (key == 0) {
        // The order of CompareFolderItems, with each name folded once instead of in every one
        // of the n log n comparisons: a big folder sorts several times faster.
        std::vector<CFolderSorter::Key> keys(n);
        for (size_t i = 0; i < n; ++i)
            keys[i] = CFolderSorter::MakeKey(m_items[i]);
        std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
            return CFolderSorter::Less(keys[size_t(a)], keys[size_t(b)]);
        });
    }
    std::vector<FolderItem> sorted;
    sorted.reserve(n);
    int tracked = -1;
    // With trackedRow 5 sorted to the front, order[0] is 5 and 0 is returned; -1 comes back when
    // no old row matches.
    for (size_t i = 0; i < n; ++i) {
        if (order[i] == trackedRow)
            tracked = int(i);
        sorted.push_back(std::move(m_items[size_t(order[i])]));
    }
    // A reset, not move notices, since any number of rows may have moved.
    beginResetModel();
    m_items = std::move(sorted);
    endResetModel();
    return tracked;
}

int CFolderModel::FindName(const QString& text) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        // Decoded names, compared ignoring case: of two names that differ only in case, the upper
        // row is found.
        if (m_items[i].m_strDisplayName.compare(text, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int CFolderModel::FindListedName(const QByteArray& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].m_baName == name)
            return int(i);
    }
    return -1;
}

QString CFolderModel::CellText(const FolderItem& item, int column) const
{
    switch (column) {
    case kNameColumn:
        return item.m_strDisplayName;
    case kSizeColumn:
        return SizeText(item);
    case kTimeColumn:
        return TimeText(item.m_ftTime);
    default:
        return {};
    }
}

QString CFolderModel::SizeText(const FolderItem& item) const
{
    if (item.IsFolder())
        return item.IsParent() ? tr("[回上層]") : tr("[資料夾]");
    // Below 1024 bytes the exact count is shown, as for 1023.
    if (item.m_nSize < 1024)
        return ExactSizeText(item);
    // One decimal while it tells something: "7.2 KB", "892 KB".
    double dUnits = double(item.m_nSize);
    // The loop finds the number shown in the 1024-based unit: 7,373 bytes gives 7.2, so one
    // decimal; 913,408 gives 892, so none. From 99.95 up, one decimal would round to 100.0.
    while (dUnits >= 1024.0)
        dUnits /= 1024.0;
    return m_locale.formattedDataSize(item.m_nSize, dUnits < 99.95 ? 1 : 0,
                                      QLocale::DataSizeTraditionalFormat);
}

QString CFolderModel::ExactSizeText(const FolderItem& item) const
{
    // The count is written with the locale's digit grouping.
    return tr("%1 位元組").arg(m_locale.toString(item.m_nSize));
}

QString CFolderModel::TimeText(qint64 secs) const
{
    // The stored instant is the listed local time; turned back into local time it gives the
    // listed date and clock again, with no zone shift in between.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secs);
    return m_locale.toString(local.date(), m_strDateFormat) + QLatin1Char(' ') +
           m_locale.toString(local.time(), m_strTimeFormat);
}
