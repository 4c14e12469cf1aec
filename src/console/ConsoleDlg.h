#pragma once

#include "console/SessionCodec.h"
#include "controls/DialogTemplate.h"
#include "controls/LayoutDialog.h"
#include "ftp/FtpClient.h"
#include "ftp/FtpEventSink.h"
#include "settings/SettingsStore.h"
#include "transfer/TransferCommands.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class CAdminCommands;
class CAdminTables;
struct ConnectTarget;
class CColorListBox;
class CHistoryLineEdit;
class QTimer;
class CFolderBrowser;
class CLogModel;
class CSettingsStore;
class CSkinListCtrl;
struct FolderItem;
struct TransferLogin;

// The main window: the connection panel, the remote folder view (a CFolderBrowser), the
// administration panels, the coloured message log (a CLogModel shown by a CColorListBox) and
// the command line. It owns the one FTP client and is its event sink, so everything the client
// sends, receives and fails at becomes a line of the log.
//
// Handlers elsewhere find their controls with Control(id) (ids in res/ControlIds.h).
class CConsoleDlg : public CLayoutDialog, public CFtpEventSink
{
    Q_OBJECT

public:
    explicit CConsoleDlg(QWidget* parent = nullptr);
    ~CConsoleDlg() override;

    const LayoutTableRow* GetLayoutTable() const override;

    // The message log's lines, and the list that shows them.
    CLogModel* LogModel() const { return m_pLog; }
    CColorListBox* LogList() const { return m_listLog; }
    CSkinListCtrl* FolderList() const { return m_listFolder; }
    CFolderBrowser* Browser() const { return m_pBrowser; }
    CAdminTables* AdminTables() const { return m_pTables; }
    CFtpClient& Ftp() { return m_ftp; }
    const CSessionCodec& Codec() const { return m_codec; }
    // The connection values as the last command read them from the fields.
    ConnectionSettings Connection() const;
    // Fills the host and account fields from an address given on the command line; the next
    // connect opens its folder.
    void SetTarget(const ConnectTarget& target);

public Q_SLOTS:
    void OnConnect();
    void OnDisconnect();
    void OnSend();
    void OnAbout();
    void OnUpload();
    void OnDownload();

protected:
    // CFtpEventSink
    void OnCommand(const QByteArray& text) override;
    void OnReply(const QByteArray& text) override;
    void OnListing(const QByteArray& text) override;
    void OnError(const QByteArray& text) override;
    void OnAlert(const QByteArray& text) override;
    void OnDisconnected() override;
    bool OnCertificate(const CPeerCertificate& peer) override;
    bool OnPlainFallback(const QString& host, quint16 port) override;

    void OnInitDialog() override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, qintptr* result) override;
#endif

private:
    QWidget* CreateControl(const DialogControl& control, QWidget* parent);
    void SetupFolderBrowser();
    void SkinButtons();
    void EnableOnlineControls(bool bConnected);
    // Ends the session at the user's word: no offer to reconnect follows.
    void Leave();
    void ReportConnectFailure();
    void LoadPassword();
    void RememberPassword();
    void OnKeepAliveTimer();
    void SetKeepAlive(bool bOn);
    // Moves the divider between the folder list and the log by the offset from where the
    // template puts it, within what leaves the log readable; the columns follow.
    void PlaceDivider(int nOffset);
    void OnFolderPathEntered();
    // A file's double-click: the download command takes it over once transfers are wired.
    void DownloadEntry(const FolderItem& item);
    void DownloadItems(const QList<FolderItem>& items);
    void UploadFilesInto(const QByteArray& remoteDir);
    void UploadFolderInto(const QByteArray& remoteDir);
    void UploadPathsInto(const QStringList& localPaths, const QByteArray& remoteDir);
    void AfterUpload(CTransferCommands::Result result);
    void ConnectTransferButtons();
    TransferLogin TransferAccount() const;
    void ConnectAdminButtons();
    void OnWaitingChanged(bool bWaiting);
    void OnPasswordChanged(const QString& strPassword);
    // Typed text in the session's encoding; nothing, with the refusal logged, when the
    // encoding cannot hold it.
    std::optional<QByteArray> EncodeTyped(const QString& text);

    // Session values read by the administration and transfer handlers.
    int m_nPassiveMode = 0;
    int m_nSecurity = 0; // CSecuritySettings' numbers
    QString m_strHost;
    QString m_strPassword;
    QString m_strUserName;
    QString m_strCommand;
    CFtpClient m_ftp;
    CSessionCodec m_codec;

    CColorListBox* m_listLog = nullptr;
    CHistoryLineEdit* m_editCommand = nullptr;
    CLogModel* m_pLog = nullptr;
    CSkinListCtrl* m_listFolder = nullptr;
    CFolderBrowser* m_pBrowser = nullptr;
    CSettingsStore* m_pSettings = nullptr;
    CAdminCommands* m_pAdmin = nullptr;
    CAdminTables* m_pTables = nullptr;
    int m_nBusyCursors = 0;

    bool m_bOnline = false;   // the window shows a session
    bool m_bLeaving = false;  // the user is ending the session
    QByteArray m_baResumeDir; // where a reconnect returns to
    QTimer* m_pKeepAlive = nullptr;
    bool m_bKeepAlive = false;
    // The keyring's answer fills the password box only while nothing has been typed there.
    bool m_bPasswordPending = false;
    QString m_strKeyringPassword; // what the keyring holds, as far as this window knows
    bool m_bKeyringWarned = false;
    int m_nDivider = 0; // pixels the folder list is wider than the template's
    int m_nDividerAtPress = 0;
};
