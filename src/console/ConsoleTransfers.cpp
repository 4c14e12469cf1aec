// CConsoleDlg: the upload and download commands.
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/FolderItem.h"
#include "console/HostPort.h"
#include "ftp/RemotePath.h"
#include "res/ControlIds.h"
#include "transfer/TransferCommands.h"

#include <QPushButton>

void CConsoleDlg::ConnectTransferButtons()
{
    connect(Control<QPushButton>(IDC_UPLOAD), &QPushButton::clicked, this, &CConsoleDlg::OnUpload);
    connect(Control<QPushButton>(IDC_DOWNLOAD), &QPushButton::clicked, this,
            &CConsoleDlg::OnDownload);
}

TransferLogin CConsoleDlg::TransferAccount() const
{
    const HostPort target = HostPort::Parse(m_strHost);
    return TransferLogin{target.host, target.port, m_strUserName, m_strPassword,
                         m_nPassiveMode != 0};
}

// The account as an earlier command last read it from the fields; the upload does not read
// them again.
void CConsoleDlg::OnUpload()
{
    const CTransferCommands::Result result =
        CTransferCommands::Upload(this, TransferAccount(), m_pBrowser->RemoteDir(),
                                  [this](const QString& name) { return EncodeTyped(name); });
    // Listed again whatever the outcome, so that a partly stored file shows.
    if (result != CTransferCommands::Result::NoTransfer)
        m_pBrowser->ShowFolder(RemotePath::Folder(m_pBrowser->RemoteDir()));
}

void CConsoleDlg::OnDownload()
{
    const FolderItem* item = m_pBrowser->SelectedItem();
    if (!item)
        return;
    if (item->IsFolder()) {
        m_pBrowser->OnDblclkFolderList(); // navigates; no transfer
        return;
    }
    DownloadEntry(*item);
}

void CConsoleDlg::DownloadEntry(const FolderItem& item)
{
    // Copied: the view may change while the dialogs are open.
    const QByteArray name = item.m_baName;
    const QString displayName = item.m_strDisplayName;
    CTransferCommands::Download(
        this,
        [this] {
            ReadControls(); // the fields as they show now
            return TransferAccount();
        },
        m_pBrowser->RemoteDir(), name, displayName);
}
