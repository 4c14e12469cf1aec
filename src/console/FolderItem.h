#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

struct FtpFileInfo;

// One row of the remote folder view.
struct FolderItem
{
    static constexpr int kFolderImage = 0;
    static constexpr int kFileImage = 1;

    QByteArray m_baName;      // the listed bytes; sent back to the server unchanged
    QString m_strDisplayName; // m_baName decoded, for the screen and for sorting
    qint64 m_nSize = 0;       // bytes; 64-bit, as files over 4 GiB are common
    qint64 m_ftTime = 0;      // seconds since 1970 of the listed local date and time
    bool m_bFolder = false;
    int m_nImage = kFileImage;

    bool IsParent() const { return m_baName == ".."; }
    bool IsFolder() const { return m_bFolder; }

    static FolderItem FromEntry(const FtpFileInfo& info, const QString& displayName);
    // A folder row with the current time: the ".." row, or a folder just made.
    static FolderItem NewFolder(const QByteArray& name, const QString& displayName);
};

// The view's order, for key 0 (the only key): ".." first, folders before files, then the
// names ignoring case (Unicode case folding of the decoded text). Negative, zero or positive.
int CompareFolderItems(const FolderItem& a, const FolderItem& b, int key);
