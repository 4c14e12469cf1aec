// The remote folder view of the main window.
#include "admin/NewFolderDlg.h"
#include "console/ConsoleDlg.h"
#include "console/FolderModel.h"
#include "controls/SkinListCtrl.h"
#include "res/ControlIds.h"

#include <QMessageBox>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QStyle>

#include <vector>

// Creates the model with the dialog as its Qt parent, which deletes it, takes the folder and file
// icons from the current style, and wires the list's mouse and key signals and the three buttons
// to the handlers below.
void CConsoleDlg::SetupFolderList()
{
    m_pFolderModel = new CFolderModel(this);
    m_pFolderModel->SetImages(style()->standardIcon(QStyle::SP_DirIcon),
                              style()->standardIcon(QStyle::SP_FileIcon));
    m_listFolder->setIconSize(QSize(24, 24));
    m_listFolder->setModel(m_pFolderModel);
    m_listFolder->SetSkin(true);
    m_listFolder->AutoSizeColumns();

    connect(m_listFolder, &QAbstractItemView::doubleClicked, this,
            &CConsoleDlg::OnDblclkFolderList);
    connect(m_listFolder, &CSkinListCtrl::returnPressed, this, &CConsoleDlg::OnFolderListReturn);
    connect(m_listFolder, &CSkinListCtrl::deletePressed, this, &CConsoleDlg::OnFolderListDelete);
    connect(Control<QPushButton>(IDC_REFRESH), &QPushButton::clicked, this,
            &CConsoleDlg::OnRefresh);
    connect(Control<QPushButton>(IDC_NEW_FOLDER), &QPushButton::clicked, this,
            &CConsoleDlg::OnNewFolder);
    connect(Control<QPushButton>(IDC_DELETE_ENTRY), &QPushButton::clicked, this,
            &CConsoleDlg::OnDeleteEntry);
}

namespace {

// "C:\pub" or "\pub": a path that a server gives in Windows form, whose backslashes are
// separators. Anywhere else a backslash is part of a name (and the second byte of many Big5
// characters), so it is kept.
bool IsWindowsPath(const QByteArray& path)
{
    if (path.startsWith('\\'))
        return true;
    // A drive prefix alone is not enough: "C:\a/b" already uses forward slashes, so its backslash
    // is kept as part of a name.
    const bool bDrive =
        path.size() >= 2 && path.at(1) == ':' &&
        ((path.at(0) >= 'A' && path.at(0) <= 'Z') || (path.at(0) >= 'a' && path.at(0) <= 'z'));
    return bDrive && !path.contains('/');
}

} // namespace

// Example: "C:\pub\" becomes "C:/pub/" and then loses the trailing slash to give "C:/pub";
// "//pub//" gives "/pub"; "/" and the empty path both give "/".
QByteArray CConsoleDlg::NormaliseRemoteDir(const QByteArray& path)
{
    QByteArray dir = path;
    if (IsWindowsPath(dir))
        dir.replace('\\', '/');
    // One replace pass can leave new pairs, so it repeats: "///" becomes "//", then "/".
    while (dir.contains("//"))
        dir.replace("//", "/");
    while (dir.endsWith('/'))
        dir.chop(1);
    return dir.isEmpty() ? QByteArray("/") : dir;
}

bool CConsoleDlg::ShowFolder(const QByteArray& path)
{
    // The server must accept the change first; on refusal the rows and m_strRemoteDir still show
    // the old folder.
    if (!m_ftp.ChangeDir(path))
        return false;
    m_strRemoteDir = NormaliseRemoteDir(path);
    // The rows are cleared even when the listing then fails, which leaves at most the ".." row.
    m_pFolderModel->Clear();
    const bool bListed = m_ftp.List();

    std::vector<FolderItem> items;
    // After normalising, the root is exactly "/", so only there is the ".." row left out.
    if (m_strRemoteDir != "/")
        items.push_back(FolderItem::NewFolder("..", QStringLiteral("..")));
    if (bListed) {
        FtpFileInfo info;
        bool bMore = true;
        while (bMore) {
            bMore = m_ftp.NextEntry(info);
            // The server's own "." and ".." entries are dropped, since the view adds its own ".."
            // above the listing.
            if (info.m_szFullName == "." || info.m_szFullName == "..")
                continue;
            // Decoding a name that is not valid UTF-8 switches the session codec to CP950 for
            // every later typed name.
            items.push_back(FolderItem::FromEntry(info, m_codec.Decode(info.m_szFullName)));
        }
    }
    m_pFolderModel->AppendAll(std::move(items));

    // Row 0 is selected before the sort and stays selected wherever it goes.
    const int selected = m_pFolderModel->Sort(0, 0);
    // Row 0 is the ".." row in any folder but the root; at the root it is the first entry the
    // server listed.
    m_listFolder->SelectRow(selected);
    m_listFolder->AutoSizeColumns();
    return true;
}

int CConsoleDlg::AddFolderItem(const FtpFileInfo& info)
{
    return m_pFolderModel->Append(FolderItem::FromEntry(info, m_codec.Decode(info.m_szFullName)));
}

const FolderItem* CConsoleDlg::SelectedFolderItem() const
{
    return m_pFolderModel->Item(m_listFolder->SelectedRow());
}

void CConsoleDlg::OnDblclkFolderList()
{
    const FolderItem* item = SelectedFolderItem();
    if (!item)
        return;
    if (!item->IsFolder()) {
        DownloadEntry(*item);
        return;
    }
    if (!item->IsParent()) {
        // Trailing slashes are trimmed so that the root gives "/docs/" rather than "//docs/";
        // ShowFolder then drops the final slash, so "/pub" and "docs" end as "/pub/docs".
        QByteArray dir = m_strRemoteDir;
        while (dir.endsWith('/'))
            dir.chop(1);
        ShowFolder(dir + '/' + item->m_strName + '/');
        return;
    }
    // Example: "/pub/docs" splits into parent "/pub" and child "docs"; "/pub" gives an empty
    // parent, which ShowFolder stores as "/".
    const qsizetype slash = m_strRemoteDir.lastIndexOf('/');
    const QByteArray parent = slash < 0 ? QByteArray() : m_strRemoteDir.left(slash);
    const QByteArray child = slash < 0 ? QByteArray() : m_strRemoteDir.mid(slash + 1);
    // If the parent cannot be shown, the view stays in the current folder and nothing is marked.
    if (!ShowFolder(parent))
        return;
    // Mark the folder just left.
    const int row = child.isEmpty() ? -1 : m_pFolderModel->FindName(m_codec.Decode(child));
    if (row >= 0)
        m_listFolder->SelectRow(row);
}

void CConsoleDlg::OnRefresh()
{
    QByteArray dir;
    // When the server does not report its folder, the empty path is shown, and it is stored as
    // "/".
    if (!m_ftp.GetCurrentDir(dir))
        dir.clear();
    ShowFolder(dir);
}

void CConsoleDlg::OnNewFolder()
{
    CNewFolderDlg dlg(this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // A name that the session's encoding cannot hold is refused before anything is sent.
    const std::optional<QByteArray> name = EncodeTyped(dlg.m_strFolder);
    if (!name || !m_ftp.MakeDir(*name))
        return;
    // Left at the end, unsorted, until the next listing.
    m_pFolderModel->Append(FolderItem::NewFolder(*name, dlg.m_strFolder));
}

void CConsoleDlg::OnDeleteEntry()
{
    const int row = m_listFolder->SelectedRow();
    const FolderItem* item = m_pFolderModel->Item(row);
    // The ".." row stands for the parent folder, which this view never deletes.
    if (!item || item->IsParent())
        return;
    // This is a copy because the question box below runs its own event loop, and the row that the
    // pointer refers to may not outlive it.
    const FolderItem target = *item;
    const QString text = tr("確定要刪除 %1?").arg(target.m_strDisplayName);
    if (QMessageBox::question(this, tr("刪除確認"), text, QMessageBox::Yes | QMessageBox::No) !=
        QMessageBox::Yes)
        return;

    // The rows may be refilled or emptied while the client waits; follow this one.
    const QPersistentModelIndex index = m_pFolderModel->index(row, 0);
    // Both calls send the raw server bytes in m_strName, not the decoded display name.
    const bool bDeleted = target.IsFolder() ? m_ftp.RemoveDir(target.m_strName, true)
                                            : m_ftp.DeleteFile(target.m_strName);
    // If the tracked row was removed in the meantime, the persistent index is invalid and nothing
    // is removed; otherwise the row is removed at its current position, which may have moved.
    if (bDeleted && index.isValid())
        m_pFolderModel->RemoveItem(index.row());
}

void CConsoleDlg::OnFolderListReturn()
{
    // Enter acts like a double-click only while the list is enabled.
    if (m_listFolder->isEnabled())
        OnDblclkFolderList();
}

void CConsoleDlg::OnFolderListDelete()
{
    // The Delete key follows the delete button's state, so it is blocked whenever the button is.
    if (Control(IDC_DELETE_ENTRY)->isEnabled())
        OnDeleteEntry();
}
