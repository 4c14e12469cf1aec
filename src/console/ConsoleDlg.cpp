#include "console/ConsoleDlg.h"

#include "admin/AdminCommands.h"
#include "console/AboutDlg.h"
#include "console/ConsoleTemplate.h"
#include "console/DisplayText.h"
#include "console/FolderBrowser.h"
#include "console/FolderItem.h"
#include "console/HostPort.h"
#include "console/LogModel.h"
#include "console/SecurityCombo.h"
#include "console/SecurityPrompts.h"
#include "controls/Artwork.h"
#include "controls/ColorListBox.h"
#include "controls/LinkLabel.h"
#include "controls/RoundGroupBox.h"
#include "controls/SkinButton.h"
#include "controls/SkinListCtrl.h"
#include "ftp/RemotePath.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "settings/SecuritySettings.h"
#include "transfer/TransferCommands.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

CConsoleDlg::CConsoleDlg(QWidget* parent) : CLayoutDialog(parent)
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    Build(ConsoleTemplate::Template(), [this](const DialogControl& control, QWidget* parent) {
        return CreateControl(control, parent);
    });
    static const FieldBinding<CConsoleDlg> kBindings[] = {
        {IDC_HOST, &CConsoleDlg::m_strHost},         {IDC_USER_NAME, &CConsoleDlg::m_strUserName},
        {IDC_PASSWORD, &CConsoleDlg::m_strPassword}, {IDC_COMMAND, &CConsoleDlg::m_strCommand},
        {IDC_PASSIVE, &CConsoleDlg::m_nPassiveMode},
    };
    Bind(*this, kBindings);

    // Dialog, labels, check box and frames on white; edits and lists keep their colours.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);

    InitLayout(true, Qt::WindowMinMaxButtonsHint);
    setWindowIcon(Artwork::AppIcon());
    if (auto* logo = findChild<QLabel*>(QStringLiteral("logoLabel"))) {
        logo->setPixmap(Artwork::Logo(logo->size(), devicePixelRatioF()));
        logo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }

    m_pSettings = new CSettingsStore();
    const ConnectionSettings stored = m_pSettings->Load();
    m_strHost = stored.strHost;
    m_strUserName = stored.strUserName;
    m_strPassword = stored.strPassword;
    m_nPassiveMode = stored.nPassiveMode;
    writeControls();
    Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(CSecuritySettings::LoadSecurity());
    m_pLog = new CLogModel(this);
    m_listLog->setModel(m_pLog);
    SetupFolderBrowser();
    SkinButtons();

    connect(Control<QPushButton>(IDC_CONNECT), &QPushButton::clicked, this,
            &CConsoleDlg::OnConnect);
    connect(Control<QPushButton>(IDC_DISCONNECT), &QPushButton::clicked, this,
            &CConsoleDlg::OnDisconnect);
    connect(Control<QPushButton>(IDC_SEND), &QPushButton::clicked, this, &CConsoleDlg::OnSend);
    ConnectAdminButtons();
    ConnectTransferButtons();
    connect(&m_ftp, &CFtpClient::waitingChanged, this, &CConsoleDlg::OnWaitingChanged);
    Control(IDC_HOST)->setFocus();
}

CConsoleDlg::~CConsoleDlg()
{
    m_ftp.SetEventSink(nullptr);
    while (m_nBusyCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_nBusyCursors;
    }
    delete m_pSettings;
}

const LayoutTableRow* CConsoleDlg::GetLayoutTable() const
{
    return ConsoleTemplate::LayoutTable();
}

// The push buttons' look, in the order the window has always set them up.
void CConsoleDlg::SkinButtons()
{
    static const int kButtons[] = {
        IDC_CHANGE_PASSWORD, IDC_NEW_FOLDER, IDC_LIST_USERS, IDC_LIST_IPS,     IDC_KICK_USER,
        IDC_REFRESH,         IDC_UPLOAD,     IDC_DOWNLOAD,   IDC_DISCONNECT,   IDC_USER_PROPERTIES,
        IDC_DELETE_USER,     IDC_DELETE_IP,  IDC_CONNECT,    IDC_ADD_USER,     IDC_ADD_IP,
        IDC_LIST_ONLINE,     IDC_EDIT_USER,  IDC_SEND,       IDC_DELETE_ENTRY,
    };
    const QImage strip = Artwork::ButtonStrip();
    for (int id : kButtons) {
        auto* button = Control<CSkinButton>(id);
        button->LoadSkin(strip, 4, 6, 6, 6, 6);
        button->SetSkinTextColor(QColor(0, 0, 0));
        button->ModifySkinStyle(CSkinButton::SKIN_HOVER, 0);
    }
}

QWidget* CConsoleDlg::CreateControl(const DialogControl& control, QWidget* parent)
{
    const QString caption = control.caption && *control.caption
                                ? QCoreApplication::translate("CConsoleDlg", control.caption)
                                : QString();
    switch (control.kind) {
    case ControlKind::GroupBox:
        return new CRoundGroupBox(caption, parent);
    case ControlKind::Button:
    case ControlKind::DefaultButton: {
        auto* button = new CSkinButton(caption, parent);
        button->setDefault(control.kind == ControlKind::DefaultButton);
        return button;
    }
    default:
        break;
    }
    if (control.id == IDC_MAKER_LINK)
        return new CLinkLabel(caption, parent); // opens the maker's site
    if (control.id == IDC_SECURITY)
        return new CSecurityCombo(parent);
    if (control.id == IDC_LOG) {
        m_listLog = new CColorListBox(parent);
        return m_listLog;
    }
    if (control.id == IDC_FOLDER_LIST) {
        m_listFolder = new CSkinListCtrl(parent);
        return m_listFolder;
    }
    return nullptr;
}

void CConsoleDlg::SetupFolderBrowser()
{
    m_pBrowser = new CFolderBrowser(
        m_ftp, m_codec, m_listFolder, [this](const QString& text) { return EncodeTyped(text); },
        this);
    connect(m_pBrowser, &CFolderBrowser::fileOpened, this, &CConsoleDlg::DownloadEntry);
    connect(Control<QPushButton>(IDC_REFRESH), &QPushButton::clicked, m_pBrowser,
            &CFolderBrowser::OnRefresh);
    connect(Control<QPushButton>(IDC_NEW_FOLDER), &QPushButton::clicked, m_pBrowser,
            &CFolderBrowser::OnNewFolder);
    auto* deleteButton = Control<QPushButton>(IDC_DELETE_ENTRY);
    connect(deleteButton, &QPushButton::clicked, m_pBrowser, &CFolderBrowser::OnDeleteEntry);
    // The Delete key is the delete button, and does nothing while the button is disabled.
    connect(m_listFolder, &CSkinListCtrl::deletePressed, deleteButton, &QPushButton::click);
}

void CConsoleDlg::ConnectAdminButtons()
{
    m_pAdmin = new CAdminCommands(
        m_ftp, this, [this] { return m_strPassword; },
        [this](const QString& text) { return EncodeTyped(text); }, this);
    using Handler = void (CAdminCommands::*)();
    static const struct
    {
        int id;
        Handler handler;
    } kButtons[] = {
        {IDC_CHANGE_PASSWORD, &CAdminCommands::OnChangePassword},
        {IDC_ADD_USER, &CAdminCommands::OnAddUser},
        {IDC_EDIT_USER, &CAdminCommands::OnEditUser},
        {IDC_DELETE_USER, &CAdminCommands::OnDeleteUser},
        {IDC_LIST_USERS, &CAdminCommands::OnListUsers},
        {IDC_USER_PROPERTIES, &CAdminCommands::OnUserProperties},
        {IDC_LIST_ONLINE, &CAdminCommands::OnListOnline},
        {IDC_KICK_USER, &CAdminCommands::OnKickUser},
        {IDC_ADD_IP, &CAdminCommands::OnAddIp},
        {IDC_LIST_IPS, &CAdminCommands::OnListIps},
        {IDC_DELETE_IP, &CAdminCommands::OnDeleteIp},
    };
    for (const auto& button : kButtons) {
        // The controls are read first, so the current password is the one in its box: slots
        // run in the order they were connected.
        QPushButton* pButton = Control<QPushButton>(button.id);
        connect(pButton, &QPushButton::clicked, this, &CConsoleDlg::readControls);
        connect(pButton, &QPushButton::clicked, m_pAdmin, button.handler);
    }
}

ConnectionSettings CConsoleDlg::Connection() const
{
    return {m_strHost, m_strUserName, m_strPassword, m_nPassiveMode};
}

void CConsoleDlg::EnableOnlineControls(bool bConnected)
{
    Control(IDC_CONNECT)->setEnabled(!bConnected);
    int nCount = 0;
    const int* ids = ConsoleTemplate::OnlineControls(nCount);
    for (int i = 0; i < nCount; ++i)
        Control(ids[i])->setEnabled(bConnected);
}

void CConsoleDlg::OnConnect()
{
    readControls();
    m_pSettings->Save(Connection());
    m_nSecurity = Control<QComboBox>(IDC_SECURITY)->currentIndex();
    CSecuritySettings::SaveSecurity(m_nSecurity);
    m_ftp.SetSecurity(FtpSecurity(m_nSecurity));
    m_ftp.SetEventSink(this);
    writeControls();

    const HostPort target = HostPort::Parse(m_strHost);
    m_codec.Reset();
    const std::optional<QByteArray> user = EncodeTyped(m_strUserName);
    const std::optional<QByteArray> password = user ? EncodeTyped(m_strPassword) : std::nullopt;
    if (!password || !m_ftp.Login(target.host, *user, *password, target.port, m_nPassiveMode != 0))
        return;
    EnableOnlineControls(true);
    m_pBrowser->OnRefresh(); // the folder the server starts in
}

bool CConsoleDlg::OnCertificate(const CPeerCertificate& peer)
{
    return CSecurityPrompts::AcceptCertificate(this, peer);
}

bool CConsoleDlg::OnPlainFallback(const QString& host, quint16 port)
{
    return CSecurityPrompts::AllowPlainLogin(this, host, port);
}

void CConsoleDlg::OnDisconnect()
{
    // A command still waiting for the server is ended with the session.
    if (m_ftp.IsWaiting())
        m_ftp.Abort();
    else
        m_ftp.Logout();
    EnableOnlineControls(false);
    m_pBrowser->Clear();
}

void CConsoleDlg::OnSend()
{
    readControls();
    m_strCommand = m_strCommand.trimmed();
    writeControls();
    if (m_strCommand.compare(QLatin1String("bye"), Qt::CaseInsensitive) == 0 ||
        m_strCommand.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
        m_ftp.Logout();
        Control(IDC_CONNECT)->setEnabled(true);
        Control(IDC_DISCONNECT)->setEnabled(false);
    } else if (const std::optional<QByteArray> line = EncodeTyped(m_strCommand)) {
        m_ftp.SendRaw(*line);
    } else {
        return; // the line stays in its box, to be mended
    }
    auto* edit = Control<QLineEdit>(IDC_COMMAND);
    edit->clear();
    edit->setFocus();
}

std::optional<QByteArray> CConsoleDlg::EncodeTyped(const QString& text)
{
    std::optional<QByteArray> bytes = m_codec.Encode(text);
    if (!bytes) {
        // The text itself is not repeated: it may be a password.
        const QString encoding =
            m_codec.IsLegacy() ? QStringLiteral("Big5") : QStringLiteral("UTF-8");
        m_pLog->AddLine(
            LogKind::Error,
            tr("輸入的文字含有伺服器編碼（%1）無法表示的字元，指令未送出。").arg(encoding));
    }
    return bytes;
}

void CConsoleDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}

void CConsoleDlg::OnCommand(const QByteArray& text)
{
    m_pLog->AddLine(LogKind::Command, m_codec.Decode(text));
}

void CConsoleDlg::OnReply(const QByteArray& text)
{
    m_pLog->AddLine(LogKind::Reply, DisplayText::AlignColumns(m_codec.Decode(text)));
}

void CConsoleDlg::OnListing(const QByteArray& text)
{
    m_pLog->AddLine(LogKind::Listing, m_codec.Decode(text));
}

void CConsoleDlg::OnError(const QByteArray& text)
{
    m_pLog->AddLine(LogKind::Error, m_codec.Decode(text));
}

void CConsoleDlg::OnAlert(const QByteArray& text)
{
    QMessageBox::warning(this, windowTitle(), QString::fromUtf8(text));
}

void CConsoleDlg::OnWaitingChanged(bool bWaiting)
{
    if (bWaiting) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_nBusyCursors;
    } else if (m_nBusyCursors > 0) {
        QApplication::restoreOverrideCursor();
        --m_nBusyCursors;
    }
    // While the client waits, Disconnect can always end the session; afterwards it is again
    // the opposite of Connect, as every handler leaves them.
    Control(IDC_DISCONNECT)->setEnabled(bWaiting || !Control(IDC_CONNECT)->isEnabled());
}

void CConsoleDlg::done(int result)
{
    // The window may close while a command waits; the session ends with it, so that nothing
    // is left waiting behind a window that is gone.
    if (m_ftp.IsWaiting())
        m_ftp.Abort();
    CLayoutDialog::done(result);
}

void CConsoleDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QString text = StringTable::Text(IDS_ABOUTBOX);
    if (text.isEmpty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("systemMenu"));
    QAction* about = menu.addAction(text);
    about->setObjectName(QStringLiteral("aboutAction"));
    if (menu.exec(event->globalPos()) == about)
        OnAbout();
}

// The fields were written when the settings were loaded, and what has been typed since stays,
// so the bound fields are not written again here.
void CConsoleDlg::OnInitDialog()
{
#ifdef Q_OS_WIN
    const QString text = StringTable::Text(IDS_ABOUTBOX);
    HMENU menu = GetSystemMenu(reinterpret_cast<HWND>(winId()), FALSE);
    if (menu && !text.isEmpty()) {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, IDM_ABOUTBOX, reinterpret_cast<LPCWSTR>(text.utf16()));
    }
#endif
}

#ifdef Q_OS_WIN
bool CConsoleDlg::nativeEvent(const QByteArray& eventType, void* message, qintptr* result)
{
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message == WM_SYSCOMMAND && (msg->wParam & 0xFFF0) == IDM_ABOUTBOX) {
        OnAbout();
        *result = 0;
        return true;
    }
    return CLayoutDialog::nativeEvent(eventType, message, result);
}
#endif

void CConsoleDlg::ConnectTransferButtons()
{
    connect(Control<QPushButton>(IDC_UPLOAD), &QPushButton::clicked, this, &CConsoleDlg::OnUpload);
    connect(Control<QPushButton>(IDC_DOWNLOAD), &QPushButton::clicked, this,
            &CConsoleDlg::OnDownload);
}

TransferLogin CConsoleDlg::TransferAccount() const
{
    const HostPort target = HostPort::Parse(m_strHost);
    TransferLogin login;
    login.strHost = target.host;
    login.nPort = target.port;
    login.strUserName = m_strUserName;
    login.strPassword = m_strPassword;
    login.bPassive = m_nPassiveMode != 0;
    // A transfer trusts no more than the session did: TLS when the session has it, pinned to
    // the certificate the user accepted when the system does not vouch for it.
    login.eSecurity = m_ftp.IsEncrypted() ? FtpSecurity::RequireTls : FtpSecurity(m_nSecurity);
    if (m_ftp.IsEncrypted() && !m_ftp.PeerCertificate().IsSystemTrusted())
        login.baPinnedKey = m_ftp.PeerCertificate().PublicKeyPin();
    return login;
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
            readControls(); // the fields as they show now
            return TransferAccount();
        },
        m_pBrowser->RemoteDir(), name, displayName);
}
