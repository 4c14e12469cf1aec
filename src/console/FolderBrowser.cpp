#include "console/FolderBrowser.h"

#include "admin/NewFolderDlg.h"
#include "console/FolderItem.h"
#include "console/FolderModel.h"
#include "console/FolderSorter.h"
#include "console/RenameDlg.h"
#include "console/SessionCodec.h"
#include "controls/SkinListCtrl.h"
#include "ftp/FtpClient.h"
#include "ftp/RemotePath.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <memory>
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

// The local paths of a drag, or none when it carries anything but local files: a drop is
// taken whole or not at all.
QStringList LocalPaths(const QMimeData* mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile())
            return {};
        paths << url.toLocalFile();
    }
    return paths;
}

// At most this many names are listed in a box; the rest are counted.
constexpr int kMaxNamesShown = 10;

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

    m_pList->SetMultiSelect(true);

    connect(m_pList, &QAbstractItemView::doubleClicked, this, &CFolderBrowser::OnDblclkFolderList);
    connect(m_pList, &CSkinListCtrl::returnPressed, this, &CFolderBrowser::OnListReturn);
    connect(m_pList, &CSkinListCtrl::renamePressed, this, [this] {
        if (IsReady())
            OnRename();
    });
    connect(m_pList, &CSkinListCtrl::refreshPressed, this, [this] {
        if (IsReady())
            OnRefresh();
    });
    m_pList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pList, &QWidget::customContextMenuRequested, this, &CFolderBrowser::OnContextMenu);
    // Drags from the desktop are taken here, before the view's own handling of item moves.
    m_pList->setAcceptDrops(true);
    QWidget* viewport = m_pList->viewport();
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
    m_pViewport = viewport;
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

QList<FolderItem> CFolderBrowser::SelectedItems() const
{
    QList<FolderItem> items;
    for (int row : m_pList->SelectedRows()) {
        const FolderItem* item = m_pModel->Item(row);
        if (item && !item->IsParent())
            items << *item;
    }
    return items;
}

bool CFolderBrowser::IsReady() const
{
    // The window disables the list while no session is open.
    return m_pList->isEnabled() && m_ftp.IsLoggedIn() && !m_ftp.IsWaiting();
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
    const QList<FolderItem> items = SelectedItems();
    if (items.size() > 1) {
        DeleteSeveral(items);
        return;
    }
    const int row =
        items.isEmpty() ? m_pList->SelectedRow() : m_pModel->FindListedName(items[0].m_baName);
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

void CFolderBrowser::DeleteSeveral(const QList<FolderItem>& items)
{
    const auto nFolders = std::count_if(items.begin(), items.end(),
                                        [](const FolderItem& item) { return item.IsFolder(); });
    const QString text = nFolders > 0 ? tr("確定要刪除選取的 %1 個項目?\n其中 %2 "
                                           "個資料夾會連同所有的檔案與子資料夾一起刪除。\n"
                                           "刪除後無法復原；按「否」取消。")
                                            .arg(items.size())
                                            .arg(nFolders)
                                      : tr("確定要刪除選取的 %1 個項目?").arg(items.size());
    if (QMessageBox::question(
            m_pList->window(), tr("刪除確認"), text, QMessageBox::Yes | QMessageBox::No,
            nFolders > 0 ? QMessageBox::No : QMessageBox::NoButton) != QMessageBox::Yes)
        return;

    QStringList failed;
    for (const FolderItem& item : items) {
        // Once the session has ended nothing more is tried; what is left counts as failed.
        const bool bDeleted =
            m_ftp.IsLoggedIn() && (item.IsFolder() ? m_ftp.RemoveDir(item.m_baName, true)
                                                   : m_ftp.DeleteFile(item.m_baName));
        if (!bDeleted)
            failed << item.m_strDisplayName;
    }
    Relist();
    if (failed.isEmpty())
        return;
    QStringList shown = failed.mid(0, kMaxNamesShown);
    if (failed.size() > kMaxNamesShown)
        shown << tr("…及其他 %1 個").arg(failed.size() - kMaxNamesShown);
    QMessageBox box(QMessageBox::Warning, tr("刪除"),
                    tr("有 %1 個項目沒有刪除，伺服器的回應請見訊息記錄：\n\n%2")
                        .arg(failed.size())
                        .arg(shown.join(QLatin1Char('\n'))),
                    QMessageBox::Ok, m_pList->window());
    box.setObjectName(QStringLiteral("deleteFailedBox"));
    box.exec();
}

void CFolderBrowser::Relist(const QByteArray& select)
{
    if (m_baRemoteDir.isEmpty())
        OnRefresh();
    else
        ShowFolder(m_baRemoteDir);
    const int row = select.isEmpty() ? -1 : m_pModel->FindListedName(select);
    if (row >= 0)
        m_pList->SelectRow(row);
}

void CFolderBrowser::OnRename()
{
    const QList<FolderItem> items = SelectedItems();
    if (items.size() != 1 || m_ftp.IsWaiting())
        return;
    const FolderItem target = items[0];
    CRenameDlg dlg(target.m_strDisplayName, target.IsFolder(), m_pList->window());
    if (dlg.exec() != QDialog::Accepted || dlg.NewName() == target.m_strDisplayName)
        return;
    // The new name goes where a new folder's would: through the session's encoding, and the
    // client sends neither line when one of them cannot go on the wire. The old name goes
    // back as it was listed.
    const std::optional<QByteArray> to = m_encode(dlg.NewName());
    if (!to || *to == target.m_baName)
        return;
    if (!m_ftp.Rename(target.m_baName, *to)) {
        if (m_ftp.Reply().isEmpty() || !m_ftp.IsLoggedIn())
            return; // nothing was answered; the log says why
        QMessageBox box(QMessageBox::Warning, tr("重新命名"),
                        tr("伺服器拒絕將 %1 重新命名為 %2：\n\n%3")
                            .arg(target.m_strDisplayName, dlg.NewName(),
                                 m_codec.Decode(m_ftp.Reply()).trimmed()),
                        QMessageBox::Ok, m_pList->window());
        box.setObjectName(QStringLiteral("renameRefusedBox"));
        box.exec();
        return;
    }
    Relist(*to);
}

void CFolderBrowser::OnCopyPath()
{
    QStringList lines;
    for (const FolderItem& item : SelectedItems())
        lines << m_codec.Decode(RemotePath::Join(m_baRemoteDir, item.m_baName));
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

QMenu* CFolderBrowser::MakeContextMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("folderMenu"));
    const bool bReady = IsReady();
    const bool bShown = !m_baRemoteDir.isEmpty();
    const qsizetype nRows = m_pList->SelectedRows().size();
    const qsizetype nItems = SelectedItems().size();
    // The keys are the list's own (see CSkinListCtrl); the menu only names them.
    const auto add = [&](const QString& text, const char* key, const char* name, bool bEnabled,
                         auto slot) {
        QAction* action =
            menu->addAction(key ? text + QLatin1Char('\t') + QLatin1String(key) : text);
        connect(action, &QAction::triggered, this, slot);
        action->setObjectName(QLatin1String(name));
        action->setEnabled(bEnabled);
    };
    add(tr("開啟(&O)"), "Enter", "openAction", bReady && nRows == 1,
        &CFolderBrowser::OnDblclkFolderList);
    add(tr("下載(&D)..."), nullptr, "downloadAction", bReady && nItems > 0,
        [this] { Q_EMIT downloadRequested(SelectedItems()); });
    add(tr("上傳到這裡(&U)..."), nullptr, "uploadAction", bReady && bShown,
        [this] { Q_EMIT uploadRequested(m_baRemoteDir); });
    add(tr("上傳資料夾到這裡(&F)..."), nullptr, "uploadFolderAction", bReady && bShown,
        [this] { Q_EMIT uploadFolderRequested(m_baRemoteDir); });
    menu->addSeparator();
    add(tr("重新命名(&M)..."), "F2", "renameAction", bReady && nItems == 1,
        &CFolderBrowser::OnRename);
    add(tr("刪除(&E)"), "Del", "deleteAction", bReady && nItems > 0,
        &CFolderBrowser::OnDeleteEntry);
    add(tr("新增資料夾(&N)..."), nullptr, "newFolderAction", bReady, &CFolderBrowser::OnNewFolder);
    menu->addSeparator();
    add(tr("重新整理(&R)"), "F5", "refreshAction", bReady, &CFolderBrowser::OnRefresh);
    add(tr("複製遠端路徑(&C)"), nullptr, "copyPathAction", nItems > 0, &CFolderBrowser::OnCopyPath);
    return menu;
}

void CFolderBrowser::OnContextMenu(const QPoint& pos)
{
    const std::unique_ptr<QMenu> menu(MakeContextMenu(m_pList));
    menu->exec(m_pList->viewport()->mapToGlobal(pos));
}

QByteArray CFolderBrowser::DropTarget(const QPoint& pos) const
{
    const FolderItem* item = m_pModel->Item(m_pList->indexAt(pos).row());
    if (item && item->IsFolder() && !item->IsParent())
        return RemotePath::Join(m_baRemoteDir, item->m_baName);
    return m_baRemoteDir;
}

bool CFolderBrowser::eventFilter(QObject* watched, QEvent* event)
{
    // Compared by the pointer kept: while the list is torn down, its viewport still sends
    // events here, and the list can no longer be asked for it.
    if (watched == m_pViewport) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::DragLeave:
        case QEvent::Drop:
            return HandleDrag(event);
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool CFolderBrowser::HandleDrag(QEvent* event)
{
    if (event->type() == QEvent::DragLeave) {
        m_pList->SetDropRow(-1);
        return true;
    }
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList paths = LocalPaths(drop->mimeData());
    if (paths.isEmpty() || !IsReady() || m_baRemoteDir.isEmpty()) {
        m_pList->SetDropRow(-1);
        drop->ignore();
        return true;
    }
    const QPoint pos = drop->position().toPoint();
    const int row = m_pList->indexAt(pos).row();
    const FolderItem* item = m_pModel->Item(row);
    const bool bOnFolder = item && item->IsFolder() && !item->IsParent();
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() != QEvent::Drop) {
        m_pList->SetDropRow(bOnFolder ? row : -1);
        return true;
    }
    m_pList->SetDropRow(-1);
    // Out of the drop's handling first: the desktop's drag ends before any dialog opens.
    QMetaObject::invokeMethod(
        this, [this, paths, dir = DropTarget(pos)] { Q_EMIT filesDropped(paths, dir); },
        Qt::QueuedConnection);
    return true;
}

void CFolderBrowser::OnListReturn()
{
    if (m_pList->isEnabled())
        OnDblclkFolderList();
}
