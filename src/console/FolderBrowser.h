#pragma once

#include "console/FolderItem.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CFolderModel;
class CFtpClient;
class CSessionCodec;
class CSkinListCtrl;
class QDropEvent;
class QMenu;
class QPoint;
class QWidget;

// The remote folder view: the folder the server stands in, its listing in the list it is
// given (through a CFolderModel), going into folders and back up, and making and deleting
// entries, all through the FTP client. Its dialogs open over the list's window. A file the
// user opens (double-click or Enter) is not the browser's business: it is handed on with
// fileOpened(). Transfers are not its business either: the context menu's download and
// upload, and files dropped on the list from the desktop, go out as requests.
//
//     CFolderBrowser browser(ftp, codec, list, [](const QString& text) { return ...; });
//     connect(refreshButton, &QPushButton::clicked, &browser, &CFolderBrowser::OnRefresh);
//     connect(&browser, &CFolderBrowser::fileOpened, this, &CWindow::Download);
class CFolderBrowser : public QObject
{
    Q_OBJECT

public:
    // Typed text to the bytes of the wire, nothing when the session's encoding cannot hold
    // it (the encoder says so to the user).
    using Encoder = std::function<std::optional<QByteArray>(const QString&)>;

    CFolderBrowser(CFtpClient& ftp, CSessionCodec& codec, CSkinListCtrl* pList, Encoder encode,
                   QObject* parent = nullptr);

    CFolderModel* Model() const { return m_pModel; }
    // The folder last changed to: the path that went out with CWD, as NormaliseRemoteDir
    // keeps it.
    const QByteArray& RemoteDir() const { return m_baRemoteDir; }
    // The record of the current row when it is selected (else of the first selected row),
    // or null.
    const FolderItem* SelectedItem() const;
    // The records of the selected rows, top to bottom, never "..".
    QList<FolderItem> SelectedItems() const;
    // The menu the list shows on a right-click, made for the selection and the session as
    // they are now: what does not apply is disabled. The caller owns it.
    QMenu* MakeContextMenu(QWidget* parent);
    // The folder a drop at this point of the list's viewport goes into: the folder row under
    // it, else the folder shown.
    QByteArray DropTarget(const QPoint& pos) const;

    // Changes the server's folder to the path, lists it and refills the view. False, with
    // the view untouched, when the server refuses the change.
    bool ShowFolder(const QByteArray& path);
    // Empties the view; the folder is remembered.
    void Clear();

    // The folder path as it is kept: forward slashes, no doubled or trailing slash, "/" root.
    // Backslashes are kept, but for a path that the server gives in Windows form.
    static QByteArray NormaliseRemoteDir(const QByteArray& path);

public Q_SLOTS:
    // Shows the folder the server says it stands in.
    void OnRefresh();
    void OnNewFolder();
    // Deletes the selected rows: one as before, several after one question, then lists
    // the folder again.
    void OnDeleteEntry();
    // Opens the selected row: into a folder, up for "..", a file goes out with fileOpened().
    void OnDblclkFolderList();
    // RNFR/RNTO for the one selected row, with a name asked for.
    void OnRename();
    // The selection's remote paths, decoded, one a line, to the clipboard.
    void OnCopyPath();

Q_SIGNALS:
    void fileOpened(const FolderItem& item);
    // The server has changed into this folder (as RemoteDir() keeps it); its listing follows.
    void folderChanged(const QByteArray& path);
    // The context menu's download, for the selection (never "..").
    void downloadRequested(QList<FolderItem> items);
    // The context menu's upload, into the folder shown.
    void uploadRequested(QByteArray remoteDir);
    // The same for a whole local folder.
    void uploadFolderRequested(QByteArray remoteDir);
    // Local files and folders dropped on the list, for the remote folder they were dropped
    // on. Sent once the drop has ended, so that a slot may open dialogs.
    void filesDropped(QStringList localPaths, QByteArray remoteDir);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnListReturn();
    void OnContextMenu(const QPoint& pos);
    // Connected, and no command waiting for the server: the view's commands may run.
    bool IsReady() const;
    // Lists the folder shown again and selects the row listed with the name, if any.
    void Relist(const QByteArray& select = {});
    void DeleteSeveral(const QList<FolderItem>& items);
    bool HandleDrag(QEvent* event);

    CFtpClient& m_ftp;
    CSessionCodec& m_codec;
    CSkinListCtrl* m_pList;
    QObject* m_pViewport = nullptr; // the list's viewport, whose drag events come here
    CFolderModel* m_pModel;
    Encoder m_encode;
    QByteArray m_baRemoteDir;
};
