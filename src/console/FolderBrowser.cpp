#include "console/FolderBrowser.h"

#include "admin/NewFolderDlg.h"
#include "console/FolderItem.h"
#include "console/FolderModel.h"
#include "console/FolderSorter.h"
#include "console/SessionCodec.h"
#include "controls/SkinListCtrl.h"
#include "ftp/FtpClient.h"
#include "ftp/RemotePath.h"

#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QStyle>

#include <vector>

namespace {

// "C:\pub" or "\pub": a path that a server gives in Windows form, whose backslashes are
// separators. Anywhere else a backslash is part of a name (and the second byte of many Big5
// characters), so it is kept.
bool IsWindowsPath(const QByteArray& path)
{
    if (path.startsWith('\\'))
        return true;
    const bool bDrive =
        path.size() >= 2 && path.at(1) == ':' &&
        ((path.at(0) >= 'A' && path.at(0) <= 'Z') || (path.at(0) >= 'a' && path.at(0) <= 'z'));
    return bDrive && !path.contains('/');
}

} // namespace

CFolderBrowser::CFolderBrowser(CFtpClient& ftp, CSessionCodec& codec, CSkinListCtrl* pList,
                               Encoder encode, QObject* parent)
    : QObject(parent), m_ftp(ftp), m_codec(codec), m_pList(pList), m_pModel(new CFolderModel(this)),
      m_encode(std::move(encode))
{
    m_pModel->SetImages(m_pList->style()->standardIcon(QStyle::SP_DirIcon),
                        m_pList->style()->standardIcon(QStyle::SP_FileIcon));
    m_pList->setIconSize(QSize(24, 24));
    m_pList->setModel(m_pModel);
    m_pList->SetSkin(true);
    m_pList->AutoSizeColumns();

    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CFolderBrowser::OnDblclkFolderList);
    connect(m_pList, &CSkinListCtrl::returnPressed, this, &CFolderBrowser::OnListReturn);
}

QByteArray CFolderBrowser::NormaliseRemoteDir(const QByteArray& path)
{
    QByteArray dir = path;
    if (IsWindowsPath(dir))
        dir.replace('\\', '/');
    while (dir.contains("//"))
        dir.replace("//", "/");
    dir = RemotePath::WithoutTrailingSeparators(dir);
    return dir.isEmpty() ? QByteArray("/") : dir;
}

bool CFolderBrowser::ShowFolder(const QByteArray& path)
{
    if (!m_ftp.ChangeDir(path))
        return false;
    m_baRemoteDir = NormaliseRemoteDir(path);
    Q_EMIT folderChanged(m_baRemoteDir);
    m_pModel->Clear();

    // The rows are built and put in order while the listing arrives.
    CFolderSorter sorter;
    const auto addParent = [&] {
        if (m_baRemoteDir != "/")
            sorter.Add(FolderItem::NewFolder("..", QStringLiteral("..")));
    };
    addParent();
    const QMetaObject::Connection listed =
        connect(&m_ftp, &CFtpClient::entryListed, this, [&](const FtpFileInfo& info) {
            if (info.m_szFullName != "." && info.m_szFullName != "..")
                sorter.Add(FolderItem::FromEntry(info, m_codec.Decode(info.m_szFullName)));
        });
    const bool bListed = m_ftp.List();
    disconnect(listed);
    if (!bListed) {
        sorter = CFolderSorter(); // what came before the failure does not count
        addParent();
    }
    // Row 0 was selected before the sort and stays selected wherever it went.
    int nFirstAt = -1;
    m_pModel->AppendAll(sorter.Take(nFirstAt));
    m_pList->SelectRow(nFirstAt);
    m_pList->AutoSizeColumns();
    return true;
}

void CFolderBrowser::Clear()
{
    m_pModel->Clear();
}

const FolderItem* CFolderBrowser::SelectedItem() const
{
    return m_pModel->Item(m_pList->SelectedRow());
}

void CFolderBrowser::OnDblclkFolderList()
{
    const FolderItem* item = SelectedItem();
    if (!item)
        return;
    if (!item->IsFolder()) {
        Q_EMIT fileOpened(*item);
        return;
    }
    if (!item->IsParent()) {
        ShowFolder(RemotePath::Join(m_baRemoteDir, item->m_baName) + '/');
        return;
    }
    const qsizetype slash = m_baRemoteDir.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray() : m_baRemoteDir.left(slash);
    const QByteArray child = slash < 0 ? QByteArray() : m_baRemoteDir.mid(slash + 1);
    if (!ShowFolder(parent))
        return;
    // Mark the folder just left.
    const int row = child.isEmpty() ? -1 : m_pModel->FindName(m_codec.Decode(child));
    if (row >= 0)
        m_pList->SelectRow(row);
}

void CFolderBrowser::OnRefresh()
{
    QByteArray dir;
    if (!m_ftp.GetCurrentDir(dir))
        dir.clear();
    ShowFolder(dir);
}

void CFolderBrowser::OnNewFolder()
{
    CNewFolderDlg dlg({}, m_pList->window());
    if (dlg.exec() != QDialog::Accepted)
        return;
    const std::optional<QByteArray> name = m_encode(dlg.FolderName());
    if (!name || !m_ftp.MakeDir(*name))
        return;
    // Left at the end, unsorted, until the next listing; the name column widens for it.
    m_pModel->Append(FolderItem::NewFolder(*name, dlg.FolderName()));
    m_pList->AutoSizeColumns();
}

void CFolderBrowser::OnDeleteEntry()
{
    const int row = m_pList->SelectedRow();
    const FolderItem* item = m_pModel->Item(row);
    if (!item)
        return;
    // The ".." row stands for the parent folder, which this view never deletes.
    if (item->IsParent()) {
        QMessageBox::information(m_pList->window(), tr("刪除"),
                                 tr("「..」代表上一層資料夾，不能在這裡刪除。\n"
                                    "要刪除這個資料夾，請先回到上一層，再選取它。"));
        return;
    }
    const FolderItem target = *item;
    // A folder goes with everything in it: the question says so, and No is the default.
    const QString text =
        target.IsFolder()
            ? tr("確定要刪除資料夾 %1 及其中所有的檔案與子資料夾?\n刪除後無法復原；按「否」取消。")
                  .arg(target.m_strDisplayName)
            : tr("確定要刪除 %1?").arg(target.m_strDisplayName);
    if (QMessageBox::question(
            m_pList->window(), tr("刪除確認"), text, QMessageBox::Yes | QMessageBox::No,
            target.IsFolder() ? QMessageBox::No : QMessageBox::NoButton) != QMessageBox::Yes)
        return;

    // The rows may be refilled or emptied while the client waits; follow this one.
    const QPersistentModelIndex index = m_pModel->index(row, 0);
    const bool bDeleted = target.IsFolder() ? m_ftp.RemoveDir(target.m_baName, true)
                                            : m_ftp.DeleteFile(target.m_baName);
    if (bDeleted && index.isValid())
        m_pModel->RemoveItem(index.row());
}

void CFolderBrowser::OnListReturn()
{
    if (m_pList->isEnabled())
        OnDblclkFolderList();
}
