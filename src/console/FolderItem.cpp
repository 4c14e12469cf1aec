/*
 * Builds the view's rows from listing entries or as fresh folder rows, and orders two rows for the
 * view's one sort key. Only the directory bit of the entry's attributes decides folder or file,
 * and with it the row's image.
 */
#include "console/FolderItem.h"

#include "ftp/FtpFileInfo.h"

#include <QDateTime>

FolderItem FolderItem::FromEntry(const FtpFileInfo& info, const QString& displayName)
{
    FolderItem item;
    item.m_baName = info.m_szFullName;
    item.m_strDisplayName = displayName;
    item.m_nSize = info.m_size;
    item.m_ftTime = info.m_mtime;
    item.m_bFolder = (info.m_attribute & FtpFileInfo::kDirectory) != 0;
    item.m_nImage = item.m_bFolder ? kFolderImage : kFileImage;
    return item;
}

FolderItem FolderItem::NewFolder(const QByteArray& name, const QString& displayName)
{
    FolderItem item;
    item.m_baName = name;
    item.m_strDisplayName = displayName;
    item.m_ftTime = QDateTime::currentSecsSinceEpoch();
    item.m_bFolder = true;
    item.m_nImage = kFolderImage;
    return item;
}

int CompareFolderItems(const FolderItem& a, const FolderItem& b, int key)
{
    // Any other key ranks every pair equal, so a stable sort keeps the listing's order.
    if (key != 0)
        return 0;
    const bool aParent = a.IsParent();
    const bool bParent = b.IsParent();
    // ".." wins either way: with a as ".." and b not, 0 - 1 gives -1; two ".." rows give 0.
    if (aParent || bParent)
        return int(bParent) - int(aParent);
    if (a.IsFolder() != b.IsFolder())
        return a.IsFolder() ? -1 : 1;
    return a.m_strDisplayName.compare(b.m_strDisplayName, Qt::CaseInsensitive);
}
