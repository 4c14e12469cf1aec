#pragma once

#include "admin/AdminCommands.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <utility>

class CAdminTablePage;
class CFtpClient;
class QAction;
class QCheckBox;
class QSpinBox;
class QTabWidget;

// The three live administration tables, as tabs beside the log: sessions online, accounts
// and blocked addresses. A listing command fills its table (the buttons' too), and each row
// offers the commands that act on it. After a login, a read-only probe tells whether this
// server and account administer at all; where they do not, the administration controls are
// disabled with the reason.
class CAdminTables : public QObject
{
    Q_OBJECT

public:
    using Table = CAdminCommands::Table;

    static constexpr int kMinAutoRefreshSeconds = 2;
    static constexpr int kMaxAutoRefreshSeconds = 60;

    // adminControls: the window's administration buttons, switched with the tables.
    CAdminTables(CAdminCommands& admin, CFtpClient& ftp, QTabWidget* tabs,
                 const QList<QWidget*>& adminControls, QObject* parent = nullptr);

    CAdminTablePage* Page(Table eTable) const { return m_pages[int(eTable)]; }
    QCheckBox* AutoRefreshCheck() const { return m_pAutoCheck; }
    QSpinBox* AutoRefreshSeconds() const { return m_pAutoSeconds; }

    // After a login: sends SITE LISTIP, which changes nothing, and switches the
    // administration controls by its answer. True when the server takes it.
    bool Probe();
    // Reads a table again; its tab is not brought forward.
    void Refresh(Table eTable);
    // Connected or not: the tables follow the window's online controls.
    void SetOnline(bool bOnline);
    bool IsAdminAvailable() const { return m_bAdmin; }

Q_SIGNALS:
    // A line for the log: why administration is off, or why automatic refresh stopped.
    void notice(const QString& text);

private:
    void BuildSessions();
    void BuildAccounts();
    void BuildBlockedIps();
    QAction* NewAction(CAdminTablePage* page, const QString& text, const QKeySequence& key,
                       const char* name);
    void AddCopyAndRefresh(CAdminTablePage* page, Table eTable);
    void OnTableRead(Table eTable, const AdminTable& table);
    void UpdateActions();
    void SetAdminAvailable(bool bAvailable, const QString& reason);
    void RestoreToolTips();
    void OnAutoRefreshTick();
    void OnAutoRefreshToggled(bool bOn);

    // The selected row's field in one of the named columns (or, for an address, a column of
    // addresses); empty when there is none.
    QString SelectedAccount(Table eTable) const;
    QString SelectedAddress(Table eTable) const;

    CAdminCommands& m_admin;
    CFtpClient& m_ftp;
    QPointer<QTabWidget> m_pTabs;
    QList<QPointer<QWidget>> m_adminControls;
    CAdminTablePage* m_pages[3] = {};
    int m_nKeyColumns[3] = {-1, -1, -1};
    bool m_bShowOnRead = true;
    bool m_bAdmin = true;
    bool m_bOnline = false;

    QCheckBox* m_pAutoCheck = nullptr;
    QSpinBox* m_pAutoSeconds = nullptr;
    QTimer m_autoTimer;

    QAction* m_pKick = nullptr;
    QAction* m_pBlockAndKick = nullptr;
    QAction* m_pEdit = nullptr;
    QAction* m_pDescribe = nullptr;
    QAction* m_pDeleteUser = nullptr;
    QAction* m_pUnblock = nullptr;
    QList<QAction*> m_copyActions;
    QList<std::pair<QPointer<QWidget>, QString>> m_savedToolTips;
};
