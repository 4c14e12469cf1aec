#pragma once

#include "console/FolderItem.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QLocale>

#include <vector>

// The rows of the remote folder view. Each row owns its FolderItem: it is made when the row
// is inserted and goes with the row. Cell texts are made when the view asks for them, so they
// always follow the records.
class CFolderModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        kNameColumn,
        kSizeColumn,
        kTimeColumn,
        kColumnCount
    };

    explicit CFolderModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Image 0 is the folder, image 1 the file.
    void SetImages(const QIcon& folder, const QIcon& file);

    const FolderItem* Item(int row) const;
    int Count() const { return int(m_items.size()); }
    // Appends one row; returns its index.
    int Append(FolderItem item);
    // Appends many rows at once.
    void AppendAll(std::vector<FolderItem> items);
    void RemoveItem(int row);
    void Clear();
    // Orders the rows by CompareFolderItems with the key; returns where `trackedRow` went.
    int Sort(int key, int trackedRow);
    // The first row from the top whose shown name equals the text, ignoring case; or -1.
    int FindName(const QString& text) const;
    // The first row listed with exactly these bytes; or -1.
    int FindListedName(const QByteArray& name) const;

    // The texts of a row's cells.
    QString CellText(const FolderItem& item, int column) const;
    // A file's size as people read it ("1.2 GB"); the exact count is in its tool tip.
    QString SizeText(const FolderItem& item) const;
    QString ExactSizeText(const FolderItem& item) const;
    QString TimeText(qint64 secs) const;

private:
    std::vector<FolderItem> m_items;
    QIcon m_images[2];
    QLocale m_locale;
    QString m_strDateFormat;
    QString m_strTimeFormat;
};
