#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class CFolderModel;
class CFtpClient;
class CSessionCodec;
class CSkinListCtrl;
struct FolderItem;

// The remote folder view: the folder the server stands in, its listing in the list it is
// given (through a CFolderModel), going into folders and back up, and making and deleting
// entries, all through the FTP client. Its dialogs open over the list's window. A file the
// user opens (double-click or Enter) is not the browser's business: it is handed on with
// fileOpened().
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
    // The record of the selected row, or null.
    const FolderItem* SelectedItem() const;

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
    void OnDeleteEntry();
    // Opens the selected row: into a folder, up for "..", a file goes out with fileOpened().
    void OnDblclkFolderList();

Q_SIGNALS:
    void fileOpened(const FolderItem& item);
    // The server has changed into this folder (as RemoteDir() keeps it); its listing follows.
    void folderChanged(const QByteArray& path);

private:
    void OnListReturn();

    CFtpClient& m_ftp;
    CSessionCodec& m_codec;
    CSkinListCtrl* m_pList;
    CFolderModel* m_pModel;
    Encoder m_encode;
    QByteArray m_baRemoteDir;
};
