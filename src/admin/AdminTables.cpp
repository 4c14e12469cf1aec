/*
 * Builds the three administration tabs and ties their row actions to CAdminCommands. Each action
 * reads the selected row's account or address, runs its command and, when the command succeeds,
 * lists the affected tables again. Listing replies arrive through tableRead in OnTableRead, which
 * picks each table's key column and hands the table to its page. Two flags gate the actions:
 * m_bOnline follows SetOnline and m_bAdmin follows Probe, and UpdateActions and SetAdminAvailable
 * derive enabled states and tooltips from them. m_bShowOnRead decides whether a read brings its
 * tab forward; Refresh, Probe and the automatic refresh clear it around their own listings.
 */
#include "admin/AdminTables.h"

#include "admin/AccountNameCheck.h"
#include "admin/AdminTablePage.h"
#include "admin/IpAddressText.h"
#include "admin/QuietSink.h"
#include "ftp/FtpClient.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QTabWidget>

#include <algorithm>

namespace {

// Columns are found by their header, in English or Chinese.
const QStringList kAccountHeaders = {"Account", "User", "Name", "帳號", "使用者", "名稱"};
const QStringList kAddressHeaders = {"Address", "IP", "IP Address", "來源位址", "位址", "IP 位址"};
const QStringList kSessionIdHeaders = {"ID", "Session", "編號", "連線編號"};

// Header names come first. Failing those, the address column is the first one that holds only IPv4
// addresses.
int AddressColumnOf(const AdminTable& table)
{
    const int column = table.Column(kAddressHeaders);
    return column >= 0 ? column : table.AddressColumn();
}

} // namespace

CAdminTables::CAdminTables(CAdminCommands& admin, CFtpClient& ftp, QTabWidget* tabs,
                           const QList<QWidget*>& adminControls, QObject* parent)
    : QObject(parent), m_admin(admin), m_ftp(ftp), m_pTabs(tabs)
{
    // The controls are held through QPointer, so one destroyed elsewhere is skipped later instead
    // of being used.
    for (QWidget* control : adminControls)
        m_adminControls << control;
    // The pages are indexed by the Table values, so Page(eTable) finds them. addTab then gives
    // each page the tab widget as its parent.
    m_pages[int(Table::Sessions)] = new CAdminTablePage(QStringLiteral("sessions"));
    m_pages[int(Table::Accounts)] = new CAdminTablePage(QStringLiteral("accounts"));
    m_pages[int(Table::BlockedIps)] = new CAdminTablePage(QStringLiteral("blockedIps"));
    tabs->addTab(Page(Table::Sessions), tr("線上使用者"));
    tabs->addTab(Page(Table::Accounts), tr("帳號"));
    tabs->addTab(Page(Table::BlockedIps), tr("封鎖 IP"));
    BuildSessions();
    BuildAccounts();
    BuildBlockedIps();
    // Any selection change or new table on any page rechecks every action, since the actions read
    // several pages.
    for (CAdminTablePage* page : m_pages)
        connect(page, &CAdminTablePage::rowChanged, this, &CAdminTables::UpdateActions);
    connect(&m_admin, &CAdminCommands::tableRead, this, &CAdminTables::OnTableRead);
    // The suggestion is the account selected in the sessions or accounts tab, whichever is in
    // front. Any other tab in front, including blocked addresses, gives an empty string.
    m_admin.SetAccountSuggestion([this] {
        if (!m_pTabs)
            return QString();
        for (Table eTable : {Table::Sessions, Table::Accounts}) {
            if (m_pTabs->currentWidget() == Page(eTable))
                return SelectedAccount(eTable);
        }
        return QString();
    });
    connect(&m_autoTimer, &QTimer::timeout, this, &CAdminTables::OnAutoRefreshTick);
    // Starting offline disables the pages until the window reports a connection.
    SetOnline(false);
}

QAction* CAdminTables::NewAction(CAdminTablePage* page, const QString& text,
                                 const QKeySequence& key, const char* name)
{
    auto* action = new QAction(text, page);
    action->setObjectName(QLatin1String(name));
    // An empty key sequence leaves the action without a shortcut.
    if (!key.isEmpty())
        action->setShortcut(key);
    return action;
}

void CAdminTables::AddCopyAndRefresh(CAdminTablePage* page, Table eTable)
{
    QAction* copy = NewAction(page, tr("複製(&C)"), QKeySequence::Copy, "copyRowAction");
    connect(copy, &QAction::triggered, this, [page] {
        // The fields are joined by tabs in the table's column order, whatever order the view is
        // sorted in.
        QApplication::clipboard()->setText(page->SelectedRow().join(QLatin1Char('\t')));
    });
    m_copyActions << copy;
    QAction* refresh = NewAction(page, tr("重新整理(&R)"), QKeySequence::Refresh, "refreshAction");
    connect(refresh, &QAction::triggered, this, [this, eTable] { Refresh(eTable); });
    connect(page, &CAdminTablePage::refreshRequested, this, [this, eTable] { Refresh(eTable); });
    // A leading separator divides copy and refresh from the actions that belong to the table.
    page->AddAction(nullptr);
    page->AddAction(copy);
    page->AddAction(refresh);
}

void CAdminTables::BuildSessions()
{
    CAdminTablePage* page = Page(Table::Sessions);
    m_pKick = NewAction(page, tr("中斷連線(&K)"), QKeySequence::Delete, "kickAction");
    connect(m_pKick, &QAction::triggered, this, [this] {
        if (m_admin.KickUser(SelectedAccount(Table::Sessions), true))
            Refresh(Table::Sessions);
    });
    m_pBlockAndKick = NewAction(page, tr("封鎖 IP 並中斷連線(&B)"),
                                QKeySequence(Qt::SHIFT | Qt::Key_Delete), "blockAndKickAction");
    connect(m_pBlockAndKick, &QAction::triggered, this, [this] {
        // A successful block changes both the sessions and the blocked list, so both are read
        // again.
        if (m_admin.BlockAndKick(SelectedAccount(Table::Sessions),
                                 SelectedAddress(Table::Sessions))) {
            Refresh(Table::Sessions);
            Refresh(Table::BlockedIps);
        }
    });
    page->AddAction(m_pKick, true);
    page->AddAction(m_pBlockAndKick);
    AddCopyAndRefresh(page, Table::Sessions);

    // Automatic refresh: off until asked for, and only while it disturbs nothing.
    m_pAutoCheck = new QCheckBox(tr("自動更新，每"), page);
    m_pAutoCheck->setObjectName(QStringLiteral("autoRefreshCheck"));
    m_pAutoSeconds = new QSpinBox(page);
    m_pAutoSeconds->setObjectName(QStringLiteral("autoRefreshSeconds"));
    m_pAutoSeconds->setRange(kMinAutoRefreshSeconds, kMaxAutoRefreshSeconds);
    m_pAutoSeconds->setValue(10);
    m_pAutoSeconds->setSuffix(tr(" 秒"));
    m_pAutoCheck->setToolTip(
        tr("只在這個分頁顯示且沒有其他指令執行時更新；更新的指令不記錄於訊息。"));
    // The bar holds the title and the refresh button, so count() - 1 is the button's position. The
    // check box goes there and the spin box right after it, which places both just before the
    // button.
    const int nAt = page->Bar()->count() - 1; // before the refresh button
    page->Bar()->insertWidget(nAt, m_pAutoCheck);
    page->Bar()->insertWidget(nAt + 1, m_pAutoSeconds);
    connect(m_pAutoCheck, &QCheckBox::toggled, this, &CAdminTables::OnAutoRefreshToggled);
    connect(m_pAutoSeconds, &QSpinBox::valueChanged, this,
            [this](int nSeconds) { m_autoTimer.setInterval(nSeconds * 1000); });
    // The interval is set once here, because valueChanged fires only on later changes. For
    // example, the starting 10 seconds gives 10000 ms.
    m_autoTimer.setInterval(m_pAutoSeconds->value() * 1000);
}

void CAdminTables::BuildAccounts()
{
    CAdminTablePage* page = Page(Table::Accounts);
    // Return is this action's shortcut, and this is also the page's default action, which the
    // view's Enter key runs.
    m_pEdit = NewAction(page, tr("編輯(&E)..."), QKeySequence(Qt::Key_Return), "editUserAction");
    connect(m_pEdit, &QAction::triggered, this, [this] {
        if (m_admin.EditUser(SelectedAccount(Table::Accounts)))
            Refresh(Table::Accounts);
    });
    m_pDescribe = NewAction(page, tr("屬性(&P)"), QKeySequence(Qt::ALT | Qt::Key_Return),
                            "describeUserAction");
    connect(m_pDescribe, &QAction::triggered, this,
            [this] { m_admin.DescribeUser(SelectedAccount(Table::Accounts)); });
    m_pDeleteUser = NewAction(page, tr("刪除(&D)..."), QKeySequence::Delete, "deleteUserAction");
    connect(m_pDeleteUser, &QAction::triggered, this, [this] {
        if (m_admin.DeleteUser(SelectedAccount(Table::Accounts)))
            Refresh(Table::Accounts);
    });
    QAction* add =
        NewAction(page, tr("新增(&A)..."), QKeySequence(Qt::Key_Insert), "addUserAction");
    connect(add, &QAction::triggered, this, [this] {
        // No result is checked here, so the list is read again after any attempt to add.
        m_admin.OnAddUser();
        Refresh(Table::Accounts);
    });
    page->AddAction(m_pEdit, true);
    page->AddAction(m_pDescribe);
    page->AddAction(m_pDeleteUser);
    page->AddAction(nullptr);
    page->AddAction(add);
    AddCopyAndRefresh(page, Table::Accounts);
}

void CAdminTables::BuildBlockedIps()
{
    CAdminTablePage* page = Page(Table::BlockedIps);
    m_pUnblock = NewAction(page, tr("解除封鎖(&U)..."), QKeySequence::Delete, "unblockAction");
    connect(m_pUnblock, &QAction::triggered, this, [this] {
        if (m_admin.DeleteIp(SelectedAddress(Table::BlockedIps)))
            Refresh(Table::BlockedIps);
    });
    QAction* add = NewAction(page, tr("新增(&A)..."), QKeySequence(Qt::Key_Insert), "addIpAction");
    connect(add, &QAction::triggered, this, [this] {
        m_admin.OnAddIp();
        // As with accounts, the blocked list is read again after any attempt to add, whatever the
        // outcome.
        Refresh(Table::BlockedIps);
    });
    page->AddAction(m_pUnblock, true);
    page->AddAction(nullptr);
    page->AddAction(add);
    AddCopyAndRefresh(page, Table::BlockedIps);
}

QString CAdminTables::SelectedAccount(Table eTable) const
{
    const CAdminTablePage* page = Page(eTable);
    const int column = page->Table().Column(kAccountHeaders);
    // Without an account column, the name is empty and every account action stays off.
    const QString name = column >= 0 ? page->SelectedRow().value(column) : QString();
    // A session not logged in yet shows "-" for its account. A name the server listed with
    // white space or a control character would not reach a command as one argument.
    const bool bUnusable = name == QLatin1String("-") || AccountNameCheck::HasWhiteSpace(name) ||
                           std::any_of(name.begin(), name.end(), [](QChar ch) {
                               return ch.category() == QChar::Other_Control;
                           });
    return bUnusable ? QString() : name;
}

QString CAdminTables::SelectedAddress(Table eTable) const
{
    const CAdminTablePage* page = Page(eTable);
    const int column = AddressColumnOf(page->Table());
    if (column < 0)
        return {};
    // Only a well-formed IPv4 address goes into a command, without its port.
    return IpAddressText::HostOf(page->SelectedRow().value(column)).value_or(QString());
}

void CAdminTables::UpdateActions()
{
    const bool bUsable = m_bOnline && m_bAdmin;
    // Each action needs a connected administrator and the field it sends. For example, a session
    // row whose account is "-" disables both kick actions, and block-and-kick also needs a usable
    // address.
    m_pKick->setEnabled(bUsable && !SelectedAccount(Table::Sessions).isEmpty());
    m_pBlockAndKick->setEnabled(bUsable && !SelectedAccount(Table::Sessions).isEmpty() &&
                                !SelectedAddress(Table::Sessions).isEmpty());
    const bool bAccount = bUsable && !SelectedAccount(Table::Accounts).isEmpty();
    m_pEdit->setEnabled(bAccount);
    m_pDescribe->setEnabled(bAccount);
    m_pDeleteUser->setEnabled(bAccount);
    m_pUnblock->setEnabled(bUsable && !SelectedAddress(Table::BlockedIps).isEmpty());
    for (QAction* copy : std::as_const(m_copyActions)) {
        // NewAction made the page the parent of each copy action, so the cast finds the page to
        // read. Copying needs only a selected row, not a connection.
        auto* page = static_cast<CAdminTablePage*>(copy->parent());
        copy->setEnabled(!page->SelectedRow().isEmpty());
    }
}

void CAdminTables::OnTableRead(Table eTable, const AdminTable& table)
{
    // Sessions are told apart by ID, or else by address; accounts by name; blocked addresses by
    // address. -1 makes the page match whole rows.
    int key = -1;
    switch (eTable) {
    case Table::Sessions:
        key = table.Column(kSessionIdHeaders);
        if (key < 0)
            key = AddressColumnOf(table);
        break;
    case Table::Accounts:
        key = table.Column(kAccountHeaders);
        break;
    case Table::BlockedIps:
        key = AddressColumnOf(table);
        break;
    }
    CAdminTablePage* page = Page(eTable);
    page->SetTable(table, key);
    // Only a listing that did not come through Refresh, Probe or the timer brings its tab forward.
    if (m_bShowOnRead && m_pTabs)
        m_pTabs->setCurrentWidget(page);
    // The new table may remove the selected row or change its fields, so the enabled states are
    // worked out again.
    UpdateActions();
}

void CAdminTables::Refresh(Table eTable)
{
    // Nothing is sent while offline or once the probe has turned administration off.
    if (!m_bOnline || !m_bAdmin)
        return;
    // The flag is cleared only while List runs, so a table read in that time leaves the current
    // tab in front.
    const bool bShow = m_bShowOnRead;
    m_bShowOnRead = false;
    m_admin.List(eTable);
    m_bShowOnRead = bShow;
}

bool CAdminTables::Probe()
{
    const bool bShow = m_bShowOnRead;
    m_bShowOnRead = false;
    const int nCode = m_admin.List(Table::BlockedIps);
    m_bShowOnRead = bShow;
    // Any 2xx reply counts: 200 enables administration, while 500 disables it with the code in the
    // message. A code of 0 or below gets the message that names no code.
    if (nCode / 100 == 2) {
        SetAdminAvailable(true, QString());
        return true;
    }
    // Nothing that carries a password goes to a server that does not know the commands.
    SetAdminAvailable(
        false, nCode > 0
                   ? tr("此伺服器或帳號不接受管理指令（SITE LISTIP 的回覆為 %1），管理功能已停用。")
                         .arg(nCode)
                   : tr("無法確認此伺服器是否接受管理指令，管理功能已停用。"));
    return false;
}

void CAdminTables::SetAdminAvailable(bool bAvailable, const QString& reason)
{
    m_bAdmin = bAvailable;
    // Saved tips go back first, so a second refusal saves each control's own tip and not an
    // earlier reason.
    RestoreToolTips();
    QList<QWidget*> widgets;
    for (const QPointer<QWidget>& control : std::as_const(m_adminControls)) {
        if (control)
            widgets << control;
    }
    for (CAdminTablePage* page : m_pages)
        widgets << page;
    for (QWidget* widget : std::as_const(widgets)) {
        // A widget is enabled only while connected and allowed to administer.
        widget->setEnabled(bAvailable && m_bOnline);
        if (!bAvailable) {
            // The reason stands in for the control's own tip until the next login.
            m_savedToolTips.append({widget, widget->toolTip()});
            widget->setToolTip(reason);
        }
    }
    if (!bAvailable) {
        // Unchecking the box stops the timer through OnAutoRefreshToggled.
        m_pAutoCheck->setChecked(false);
        Q_EMIT notice(reason);
    }
    UpdateActions();
}

void CAdminTables::RestoreToolTips()
{
    for (const auto& [widget, tip] : std::as_const(m_savedToolTips)) {
        if (widget)
            widget->setToolTip(tip);
    }
    m_savedToolTips.clear();
}

void CAdminTables::SetOnline(bool bOnline)
{
    m_bOnline = bOnline;
    // Each connection starts with administration assumed available; Probe may turn it off
    // afterwards.
    if (bOnline)
        m_bAdmin = true; // until the probe says otherwise
    // Only the pages are switched here. The window's administration controls change in
    // SetAdminAvailable.
    RestoreToolTips();
    for (CAdminTablePage* page : m_pages)
        page->setEnabled(bOnline);
    UpdateActions();
}

void CAdminTables::OnAutoRefreshToggled(bool bOn)
{
    if (bOn)
        m_autoTimer.start();
    else
        m_autoTimer.stop();
}

void CAdminTables::OnAutoRefreshTick()
{
    CAdminTablePage* page = Page(Table::Sessions);
    // Only what the user is looking at, and never in the middle of something else: another
    // command waiting, or a dialog open.
    if (!m_bOnline || !m_bAdmin || !m_ftp.IsLoggedIn() || m_ftp.IsWaiting() || !m_pTabs ||
        m_pTabs->currentWidget() != page || !page->isVisible() || page->window()->isMinimized() ||
        QApplication::activeModalWidget())
        return;
    // For the listing, events go through a CQuietSink that wraps the real sink, so the repeated
    // command stays out of the log. The real sink goes back only if no other sink was installed in
    // the meantime.
    CFtpEventSink* pReal = m_ftp.EventSink();
    CQuietSink quiet(pReal);
    m_ftp.SetEventSink(&quiet);
    const bool bShow = m_bShowOnRead;
    m_bShowOnRead = false;
    const int nCode = m_admin.List(Table::Sessions);
    m_bShowOnRead = bShow;
    if (m_ftp.EventSink() == &quiet)
        m_ftp.SetEventSink(pReal);
    // A reply outside 2xx unchecks the box, which stops the timer, and then logs why.
    if (nCode / 100 != 2) {
        m_pAutoCheck->setChecked(false);
        Q_EMIT notice(nCode > 0
                          ? tr("線上使用者的自動更新已停止：SITE WHO 的回覆為 %1。").arg(nCode)
                          : tr("線上使用者的自動更新已停止：伺服器沒有回覆。"));
    }
}
