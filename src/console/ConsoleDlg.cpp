#include "console/ConsoleDlg.h"

#include "admin/AdminCommands.h"
#include "admin/AdminTables.h"
#include "console/AboutDlg.h"
#include "console/ConnectTarget.h"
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
#include "controls/Divider.h"
#include "controls/HistoryLineEdit.h"
#include "controls/LinkLabel.h"
#include "controls/RoundGroupBox.h"
#include "controls/SkinButton.h"
#include "controls/SkinListCtrl.h"
#include "ftp/RemotePath.h"
#include "res/ControlIds.h"
#include "res/StringTable.h"
#include "settings/SecuritySettings.h"
#include "transfer/TransferCommands.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// Idle time before a keep-alive NOOP: well inside the usual five-minute idle limit of servers.
constexpr int kKeepAliveMs = 90 * 1000;

const QString kGeometryKey = QStringLiteral("Window/Geometry");
const QString kKeepAliveKey = QStringLiteral("Settings/KeepAlive");
const QString kDividerKey = QStringLiteral("Window/Divider");

// The narrowest the log may become when the folder list is widened.
constexpr int kMinLogWidth = 200;

} // namespace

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
    const ConnectionSettings stored = m_pSettings->LoadWithoutKeyring();
    m_strHost = stored.strHost;
    m_strUserName = stored.strUserName;
    m_strPassword = stored.strPassword;
    m_nPassiveMode = stored.nPassiveMode;
    writeControls();
    Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(CSecuritySettings::LoadSecurity());
    LoadPassword();
    restoreGeometry(QSettings().value(kGeometryKey).toByteArray());
    auto* divider = Control<CDivider>(IDC_DIVIDER);
    connect(divider, &CDivider::pressed, this, [this] { m_nDividerAtPress = m_nDivider; });
    connect(divider, &CDivider::dragged, this,
            [this](int dx) { PlaceDivider(m_nDividerAtPress + dx); });
    PlaceDivider(QSettings().value(kDividerKey, 0).toInt());
    m_pLog = new CLogModel(this);
    m_listLog->setModel(m_pLog);
    auto* about = new QAction(StringTable::Text(IDS_ABOUTBOX), m_listLog);
    connect(about, &QAction::triggered, this, &CConsoleDlg::OnAbout);
    m_listLog->addAction(about);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &CConsoleDlg::OnAbout);

    m_pKeepAlive = new QTimer(this);
    m_pKeepAlive->setObjectName(QStringLiteral("keepAliveTimer"));
    m_pKeepAlive->setInterval(kKeepAliveMs);
    connect(m_pKeepAlive, &QTimer::timeout, this, &CConsoleDlg::OnKeepAliveTimer);
    SetKeepAlive(QSettings().value(kKeepAliveKey, false).toBool());
    SetupFolderBrowser();
    SkinButtons();

    connect(Control<QPushButton>(IDC_CONNECT), &QPushButton::clicked, this,
            &CConsoleDlg::OnConnect);
    connect(Control<QPushButton>(IDC_DISCONNECT), &QPushButton::clicked, this,
            &CConsoleDlg::OnDisconnect);
    connect(Control<QPushButton>(IDC_SEND), &QPushButton::clicked, this, &CConsoleDlg::OnSend);
    // Enter in a connection field connects, while there is no session.
    for (int id : {IDC_HOST, IDC_USER_NAME, IDC_PASSWORD}) {
        connect(Control<QLineEdit>(id), &QLineEdit::returnPressed, this, [this] {
            if (Control(IDC_CONNECT)->isEnabled())
                OnConnect();
        });
    }
    connect(Control<QLineEdit>(IDC_PASSWORD), &QLineEdit::textEdited, this,
            [this] { m_bPasswordPending = false; });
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
    // Several captions repeat ("新增", "刪除", "檢視"): the tip says what each one acts on.
    static const struct
    {
        int id;
        const char* tip;
    } kTips[] = {
        {IDC_REFRESH, QT_TR_NOOP("重新列出目前的遠端資料夾")},
        {IDC_UPLOAD, QT_TR_NOOP("上傳檔案到目前的遠端資料夾")},
        {IDC_DOWNLOAD, QT_TR_NOOP("下載選取的檔案")},
        {IDC_NEW_FOLDER, QT_TR_NOOP("在目前的遠端資料夾建立資料夾")},
        {IDC_DELETE_ENTRY, QT_TR_NOOP("刪除選取的檔案或資料夾")},
        {IDC_ADD_USER, QT_TR_NOOP("新增帳號")},
        {IDC_EDIT_USER, QT_TR_NOOP("修改帳號的設定與權限")},
        {IDC_DELETE_USER, QT_TR_NOOP("刪除帳號")},
        {IDC_LIST_USERS, QT_TR_NOOP("列出所有帳號")},
        {IDC_USER_PROPERTIES, QT_TR_NOOP("檢視帳號的設定")},
        {IDC_LIST_ONLINE, QT_TR_NOOP("列出線上使用者")},
        {IDC_KICK_USER, QT_TR_NOOP("中斷帳號的所有連線")},
        {IDC_ADD_IP, QT_TR_NOOP("攔截一個 IP 位址")},
        {IDC_LIST_IPS, QT_TR_NOOP("列出被攔截的 IP 位址")},
        {IDC_DELETE_IP, QT_TR_NOOP("解除攔截 IP 位址")},
        {IDC_CHANGE_PASSWORD, QT_TR_NOOP("修改管理者密碼")},
    };
    for (const auto& tip : kTips)
        Control(tip.id)->setToolTip(tr(tip.tip));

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
    if (control.id == IDC_COMMAND) {
        m_editCommand = new CHistoryLineEdit(parent);
        return m_editCommand;
    }
    if (control.id == IDC_SECURITY)
        return new CSecurityCombo(parent);
    if (control.id == IDC_LOG) {
        // The log is the first tab of its frame; the administration tables follow it.
        auto* tabs = new QTabWidget(parent);
        m_listLog = new CColorListBox(tabs);
        m_listLog->setObjectName(QStringLiteral("logList"));
        tabs->addTab(m_listLog, tr("即時訊息"));
        return tabs;
    }
    if (control.id == IDC_DIVIDER)
        return new CDivider(parent);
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
    connect(m_pBrowser, &CFolderBrowser::downloadRequested, this, &CConsoleDlg::DownloadItems);
    connect(m_pBrowser, &CFolderBrowser::uploadRequested, this, &CConsoleDlg::UploadFilesInto);
    connect(m_pBrowser, &CFolderBrowser::uploadFolderRequested, this,
            &CConsoleDlg::UploadFolderInto);
    connect(m_pBrowser, &CFolderBrowser::filesDropped, this, &CConsoleDlg::UploadPathsInto);
    auto* path = Control<QLineEdit>(IDC_FOLDER_PATH);
    connect(m_pBrowser, &CFolderBrowser::folderChanged, path,
            [this, path](const QByteArray& dir) { path->setText(m_codec.Decode(dir)); });
    connect(path, &QLineEdit::returnPressed, this, &CConsoleDlg::OnFolderPathEntered);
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
    connect(m_pAdmin, &CAdminCommands::passwordChanged, this, &CConsoleDlg::OnPasswordChanged);

    QList<QWidget*> adminControls;
    for (int id :
         {IDC_ADD_USER, IDC_EDIT_USER, IDC_DELETE_USER, IDC_LIST_USERS, IDC_USER_PROPERTIES,
          IDC_LIST_ONLINE, IDC_KICK_USER, IDC_ADD_IP, IDC_LIST_IPS, IDC_DELETE_IP})
        adminControls << Control(id);
    m_pTables =
        new CAdminTables(*m_pAdmin, m_ftp, Control<QTabWidget>(IDC_LOG), adminControls, this);
    connect(m_pTables, &CAdminTables::notice, this,
            [this](const QString& text) { m_pLog->AddLine(LogKind::Error, text); });
}

// The next transfer, login and start use the new password, without it being typed again.
void CConsoleDlg::OnPasswordChanged(const QString& strPassword)
{
    m_strPassword = strPassword;
    Control<QLineEdit>(IDC_PASSWORD)->setText(strPassword);
    RememberPassword();
}

ConnectionSettings CConsoleDlg::Connection() const
{
    return {m_strHost, m_strUserName, m_strPassword, m_nPassiveMode};
}

void CConsoleDlg::SetTarget(const ConnectTarget& target)
{
    readControls();
    m_strHost = target.strHost;
    if (!target.strUserName.isEmpty())
        m_strUserName = target.strUserName;
    m_baResumeDir = target.baFolder;
    writeControls();
    // The password is what the keyring remembers, or what the user types now.
    Control(m_strPassword.isEmpty() ? IDC_PASSWORD : IDC_CONNECT)->setFocus();
}

void CConsoleDlg::EnableOnlineControls(bool bConnected)
{
    m_bOnline = bConnected;
    Control(IDC_CONNECT)->setEnabled(!bConnected);
    int nCount = 0;
    const int* ids = ConsoleTemplate::OnlineControls(nCount);
    for (int i = 0; i < nCount; ++i)
        Control(ids[i])->setEnabled(bConnected);
    m_pTables->SetOnline(bConnected);
}

void CConsoleDlg::OnConnect()
{
    readControls();
    m_pSettings->SaveWithoutKeyring(Connection());
    RememberPassword();
    m_nSecurity = Control<QComboBox>(IDC_SECURITY)->currentIndex();
    CSecuritySettings::SaveSecurity(m_nSecurity);
    m_ftp.SetSecurity(FtpSecurity(m_nSecurity));
    m_ftp.SetEventSink(this);
    writeControls();

    const HostPort target = HostPort::Parse(m_strHost);
    m_codec.Reset();
    const std::optional<QByteArray> user = EncodeTyped(m_strUserName);
    const std::optional<QByteArray> password = user ? EncodeTyped(m_strPassword) : std::nullopt;
    if (!password)
        return;
    if (!m_ftp.Login(target.host, *user, *password, target.port, m_nPassiveMode != 0)) {
        ReportConnectFailure();
        return;
    }
    EnableOnlineControls(true);
    // A reconnect returns to the folder the session was in; a first connect shows the folder
    // the server starts in.
    const QByteArray resume = std::exchange(m_baResumeDir, QByteArray());
    if (resume.isEmpty() || !m_pBrowser->ShowFolder(resume))
        m_pBrowser->OnRefresh();
    m_pTables->Probe();
}

bool CConsoleDlg::OnCertificate(const CPeerCertificate& peer)
{
    return CSecurityPrompts::AcceptCertificate(this, peer);
}

bool CConsoleDlg::OnPlainFallback(const QString& host, quint16 port)
{
    return CSecurityPrompts::AllowPlainLogin(this, host, port);
}

void CConsoleDlg::ReportConnectFailure()
{
    const HostPort target = HostPort::Parse(m_strHost);
    const QString where = QStringLiteral("%1:%2").arg(target.host).arg(target.port);
    QString why;
    switch (m_ftp.LastConnectFailure()) {
    case ConnectFailure::Refused:
        why = tr("無法連線：%1 拒絕連線，這個連接埠上沒有伺服器在執行。").arg(where);
        break;
    case ConnectFailure::HostNotFound:
        why = tr("無法連線：找不到主機「%1」，請檢查站台名稱。").arg(target.host);
        break;
    case ConnectFailure::TimedOut:
        why = tr("無法連線：%1 在時限內沒有回應，可能是位址有誤或被防火牆擋住。").arg(where);
        break;
    case ConnectFailure::Other:
        why = tr("無法連線到 %1。").arg(where);
        break;
    case ConnectFailure::None:
        return; // it was reached; the log says what went wrong after that
    }
    m_pLog->AddLine(LogKind::Error, why);
}

void CConsoleDlg::LoadPassword()
{
    if (!m_strPassword.isEmpty()) {
        m_strKeyringPassword = m_strPassword; // moved there from an older settings file
        return;
    }
    m_bPasswordPending = true;
    m_pSettings->ReadPasswordLater(
        this, [this](CKeyring::Result result, const QString& value, const QString&) {
            if (result != CKeyring::Result::Ok)
                return;
            m_strKeyringPassword = value;
            auto* edit = Control<QLineEdit>(IDC_PASSWORD);
            if (m_bPasswordPending && edit->text().isEmpty() && !m_ftp.IsLoggedIn() &&
                !m_ftp.IsWaiting())
                edit->setText(value);
            m_bPasswordPending = false;
        });
}

// Stores the password in use when the keyring does not hold it yet; the window goes on at
// once, and the user hears once if the keyring could not take it.
void CConsoleDlg::RememberPassword()
{
    // While the keyring has not answered, an empty box says nothing about the stored one.
    if (m_strPassword == m_strKeyringPassword || (m_bPasswordPending && m_strPassword.isEmpty()))
        return;
    m_bPasswordPending = false;
    m_strKeyringPassword = m_strPassword;
    m_pSettings->SavePasswordLater(
        m_strPassword, this, [this](CKeyring::Result result, const QString&, const QString& why) {
            if (result != CKeyring::Result::Unavailable || m_bKeyringWarned)
                return;
            m_bKeyringWarned = true;
            m_strKeyringPassword.clear();
            m_pLog->AddLine(LogKind::Error,
                            tr("無法在系統鑰匙圈記住密碼（%1），下次啟動時請再輸入一次。")
                                .arg(why.isEmpty() ? tr("鑰匙圈無法使用") : why));
        });
}

void CConsoleDlg::Leave()
{
    m_bLeaving = true;
    // A command still waiting for the server is ended with the session.
    if (m_ftp.IsWaiting())
        m_ftp.Abort();
    else
        m_ftp.Logout();
    m_bLeaving = false;
    m_baResumeDir.clear();
    EnableOnlineControls(false);
}

void CConsoleDlg::OnDisconnect()
{
    Leave();
    m_pBrowser->Clear();
}

void CConsoleDlg::OnDisconnected()
{
    if (m_bLeaving || !m_bOnline)
        return;
    // The server ended the session: the window says so and is ready to connect again, back
    // into the same folder.
    m_baResumeDir = m_pBrowser->RemoteDir();
    EnableOnlineControls(false);
    m_pLog->AddLine(LogKind::Error,
                    m_baResumeDir.isEmpty()
                        ? tr("與伺服器的連線已中斷。按「連線」可重新連線。")
                        : tr("與伺服器的連線已中斷。按「連線」可重新連線並回到 %1。")
                              .arg(m_codec.Decode(m_baResumeDir)));
    Control(IDC_CONNECT)->setFocus();
}

void CConsoleDlg::OnKeepAliveTimer()
{
    if (m_bKeepAlive && m_ftp.IsLoggedIn() && !m_ftp.IsWaiting())
        m_ftp.SendRaw("NOOP");
}

void CConsoleDlg::SetKeepAlive(bool bOn)
{
    m_bKeepAlive = bOn;
    QSettings().setValue(kKeepAliveKey, bOn);
    if (bOn)
        m_pKeepAlive->start();
    else
        m_pKeepAlive->stop();
}

void CConsoleDlg::OnSend()
{
    readControls();
    m_strCommand = m_strCommand.trimmed();
    writeControls();
    if (m_strCommand.isEmpty())
        return;
    m_editCommand->AddToHistory(m_strCommand);
    if (m_strCommand.compare(QLatin1String("bye"), Qt::CaseInsensitive) == 0 ||
        m_strCommand.compare(QLatin1String("quit"), Qt::CaseInsensitive) == 0) {
        OnDisconnect();
    } else if (const std::optional<QByteArray> line = EncodeTyped(m_strCommand)) {
        m_ftp.SendRaw(*line);
    } else {
        return; // the line stays in its box, to be mended
    }
    m_editCommand->clear();
    m_editCommand->setFocus();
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
    if (m_bKeepAlive)
        m_pKeepAlive->start(); // idle time counts from the last command
    m_pLog->AddLine(LogKind::Command, m_codec.Decode(text));
}

void CConsoleDlg::OnReply(const QByteArray& text)
{
    const QString line = DisplayText::AlignColumns(m_codec.Decode(text));
    m_pLog->AddLine(CLogModel::ReplyKind(line), line);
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

void CConsoleDlg::keyPressEvent(QKeyEvent* event)
{
    // Escape clears the command line (the line edit does that) but never closes the program.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    CLayoutDialog::keyPressEvent(event);
}

void CConsoleDlg::resizeEvent(QResizeEvent* event)
{
    // The layout works from the template's columns: they go back there first.
    const int nDivider = m_nDivider;
    PlaceDivider(0);
    CLayoutDialog::resizeEvent(event);
    PlaceDivider(nDivider);
}

void CConsoleDlg::PlaceDivider(int nOffset)
{
    QWidget* log = Control(IDC_LOG_GROUP);
    QWidget* list = Control(IDC_FOLDER_LIST);
    if (!log || !list)
        return;
    // Every control is where the layout put it for an offset of m_nDivider: undone first.
    const int nRoom = log->width() + m_nDivider - kMinLogWidth;
    const int nNew = qBound(0, nOffset, qMax(0, nRoom));
    const int d = nNew - m_nDivider;
    m_nDivider = nNew;
    if (d == 0)
        return;
    for (int id : {IDC_FOLDER_PATH, IDC_FOLDER_LIST}) {
        QWidget* widget = Control(id);
        widget->resize(widget->width() + d, widget->height());
    }
    for (int id : {IDC_LOG_GROUP, IDC_LOG, IDC_COMMAND_GROUP, IDC_COMMAND}) {
        QWidget* widget = Control(id);
        widget->setGeometry(widget->geometry().adjusted(d, 0, 0, 0));
    }
    QWidget* divider = Control(IDC_DIVIDER);
    divider->move(divider->x() + d, divider->y());
}

void CConsoleDlg::OnFolderPathEntered()
{
    auto* edit = Control<QLineEdit>(IDC_FOLDER_PATH);
    const std::optional<QByteArray> path = EncodeTyped(edit->text().trimmed());
    // Refused or not, the box shows where the server stands afterwards.
    if (!path || path->isEmpty() || !m_pBrowser->ShowFolder(*path))
        edit->setText(m_codec.Decode(m_pBrowser->RemoteDir()));
}

void CConsoleDlg::closeEvent(QCloseEvent* event)
{
    if (m_ftp.IsLoggedIn()) {
        QMessageBox box(QMessageBox::Question, windowTitle(),
                        tr("仍與伺服器連線中。要離線並關閉視窗嗎？"),
                        QMessageBox::Yes | QMessageBox::No, this);
        box.setDefaultButton(QMessageBox::No);
        if (box.exec() != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    CLayoutDialog::closeEvent(event);
}

void CConsoleDlg::done(int result)
{
    QSettings().setValue(kGeometryKey, saveGeometry());
    QSettings().setValue(kDividerKey, m_nDivider);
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
    menu.addSeparator();
    QAction* keepAlive = menu.addAction(tr("閒置時保持連線（每 90 秒送出 NOOP）"));
    keepAlive->setObjectName(QStringLiteral("keepAliveAction"));
    keepAlive->setCheckable(true);
    keepAlive->setChecked(m_bKeepAlive);
    QAction* chosen = menu.exec(event->globalPos());
    if (chosen == about)
        OnAbout();
    else if (chosen == keepAlive)
        SetKeepAlive(!m_bKeepAlive);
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
    UploadFilesInto(m_pBrowser->RemoteDir());
}

void CConsoleDlg::UploadFilesInto(const QByteArray& remoteDir)
{
    const CTransferCommands::Result result = CTransferCommands::Upload(
        this, TransferAccount(), remoteDir,
        [this](const QString& name) { return EncodeTyped(name); }, m_codec.IsLegacy());
    AfterUpload(result);
}

void CConsoleDlg::UploadFolderInto(const QByteArray& remoteDir)
{
    AfterUpload(
        CTransferCommands::UploadFolder(this, TransferAccount(), remoteDir, m_codec.IsLegacy()));
}

void CConsoleDlg::UploadPathsInto(const QStringList& localPaths, const QByteArray& remoteDir)
{
    AfterUpload(CTransferCommands::UploadBatch(this, TransferAccount(), remoteDir, localPaths,
                                               m_codec.IsLegacy()));
}

void CConsoleDlg::AfterUpload(CTransferCommands::Result result)
{
    // Listed again whatever the outcome, so that a partly stored file shows.
    if (result != CTransferCommands::Result::NoTransfer && m_ftp.IsLoggedIn())
        m_pBrowser->ShowFolder(RemotePath::Folder(m_pBrowser->RemoteDir()));
}

void CConsoleDlg::OnDownload()
{
    const QList<FolderItem> items = m_pBrowser->SelectedItems();
    if (items.size() > 1) {
        DownloadItems(items);
        return;
    }
    // One row, as ever: a file through the save dialog; a folder, or "..", is opened.
    const FolderItem* item = m_pBrowser->SelectedItem();
    if (!item)
        return;
    if (item->IsFolder()) {
        m_pBrowser->OnDblclkFolderList(); // navigates; no transfer
        return;
    }
    DownloadEntry(*item);
}

void CConsoleDlg::DownloadItems(const QList<FolderItem>& items)
{
    if (items.size() == 1 && !items.first().IsFolder()) {
        DownloadEntry(items.first());
        return;
    }
    QList<BatchEntry> entries;
    for (const FolderItem& item : items)
        entries.append({item.m_baName, item.IsFolder(), item.IsFolder() ? -1 : item.m_nSize});
    CTransferCommands::DownloadBatch(
        this,
        [this] {
            readControls(); // the fields as they show now
            return TransferAccount();
        },
        m_pBrowser->RemoteDir(), entries, m_codec.IsLegacy());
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
