/*
 * Describes the main window as constant tables: each control's id, kind, caption, position and
 * size in dialog units, starting state and object name; the window's class name, title and size;
 * how controls follow a resize; and which controls a session switches on and off. The three
 * accessors return the same static tables on every call, so callers share them and own nothing.
 * Captions stay untranslated in the tables and are only marked for the translation tools under the
 * CConsoleDlg context, so whoever shows them must translate them under that same context.
 */
#include "console/ConsoleTemplate.h"

#include "res/ControlIds.h"

#include <QtGlobal>

#include <iterator>

namespace {

// QT_TRANSLATE_NOOP yields the text unchanged and only lets the translation tools collect it;
// translating a caption under any context other than this one would find no entry.
#define TR(text) QT_TRANSLATE_NOOP("CConsoleDlg", text)

using K = ControlKind;

// Positions in dialog units: the logo and the connection panel across the top; the folder
// list over the folder, account, online-user and IP panels on the left; the log and the
// command line on the right. Table order is tab order.
const DialogControl kControls[] = {
    {IDC_STATIC, K::Picture, "", 7, 5, 170, 60, CS_NONE, "logoLabel"},
    {IDC_CONNECTION_GROUP, K::GroupBox, TR("命令連線"), 183, 3, 300, 62, CS_NONE,
     "connectionGroup"},
    {IDC_HOST_LABEL, K::Label, TR("站台："), 191, 17, 24, 8, CS_NONE, "hostLabel"},
    {IDC_HOST, K::Edit, "", 216, 15, 116, 12, CS_NONE, "hostEdit"},
    {IDC_USER_NAME_LABEL, K::Label, TR("帳號："), 340, 17, 24, 8, CS_NONE, "userNameLabel"},
    {IDC_USER_NAME, K::Edit, "", 365, 15, 110, 12, CS_NONE, "userNameEdit"},
    {IDC_PASSWORD_LABEL, K::Label, TR("密碼："), 191, 32, 24, 8, CS_NONE, "passwordLabel"},
    {IDC_PASSWORD, K::PasswordEdit, "", 216, 30, 116, 12, CS_NONE, "passwordEdit"},
    {IDC_PASSIVE, K::CheckBox, TR("被動模式(PASV)"), 340, 30, 90, 12, CS_NONE, "passiveCheck"},
    {IDC_SECURITY, K::Custom, "", 191, 46, 113, 13, CS_NONE, "securityCombo"},
    {IDC_CONNECT, K::Button, TR("連線"), 309, 46, 50, 14, CS_NONE, "connectButton"},
    {IDC_DISCONNECT, K::Button, TR("離線"), 365, 46, 50, 14, CS_DISABLED, "disconnectButton"},
    {IDC_CHANGE_PASSWORD, K::Button, TR("修改密碼"), 421, 46, 54, 14, CS_DISABLED,
     "changePasswordButton"},

    // The log's frame is the tab bar of the log and the administration tables.
    {IDC_LOG_GROUP, K::GroupBox, TR("即時訊息"), 183, 70, 300, 237, CS_HIDDEN, "logGroup"},
    {IDC_LOG, K::Custom, "", 183, 70, 300, 237, CS_NONE, "logTabs"},
    {IDC_COMMAND_GROUP, K::GroupBox, TR("命令列"), 183, 309, 300, 33, CS_NONE, "commandGroup"},
    {IDC_COMMAND, K::Edit, "", 189, 323, 236, 13, CS_DISABLED, "commandEdit"},
    {IDC_SEND, K::DefaultButton, TR("傳送"), 429, 322, 48, 14, CS_DISABLED, "sendButton"},

    {IDC_FOLDER_PATH, K::Edit, "", 7, 70, 170, 12, CS_DISABLED, "folderPathEdit"},
    {IDC_FOLDER_LIST, K::Custom, "", 7, 84, 170, 132, CS_NONE, "folderList"},
    {IDC_DIVIDER, K::Custom, "", 178, 70, 4, 272, CS_NONE, "divider"},
    {IDC_FOLDER_GROUP, K::GroupBox, TR("遠端資料夾管理"), 7, 219, 170, 33, CS_NONE, "folderGroup"},
    {IDC_REFRESH, K::Button, TR("重新整理"), 13, 233, 38, 14, CS_DISABLED, "refreshButton"},
    {IDC_UPLOAD, K::Button, TR("上傳"), 54, 233, 27, 14, CS_DISABLED, "uploadButton"},
    {IDC_DOWNLOAD, K::Button, TR("下載"), 84, 233, 27, 14, CS_DISABLED, "downloadButton"},
    {IDC_NEW_FOLDER, K::Button, TR("新增"), 114, 233, 27, 14, CS_DISABLED, "newFolderButton"},
    {IDC_DELETE_ENTRY, K::Button, TR("刪除"), 144, 233, 27, 14, CS_DISABLED, "deleteEntryButton"},

    {IDC_ACCOUNTS_GROUP, K::GroupBox, TR("帳號管理"), 7, 255, 170, 33, CS_NONE, "accountsGroup"},
    {IDC_ADD_USER, K::Button, TR("新增"), 13, 269, 30, 14, CS_DISABLED, "addUserButton"},
    {IDC_EDIT_USER, K::Button, TR("編輯"), 45, 269, 30, 14, CS_DISABLED, "editUserButton"},
    {IDC_DELETE_USER, K::Button, TR("刪除"), 77, 269, 30, 14, CS_DISABLED, "deleteUserButton"},
    {IDC_LIST_USERS, K::Button, TR("瀏覽"), 109, 269, 30, 14, CS_DISABLED, "listUsersButton"},
    {IDC_USER_PROPERTIES, K::Button, TR("屬性"), 141, 269, 30, 14, CS_DISABLED,
     "userPropertiesButton"},

    {IDC_ONLINE_GROUP, K::GroupBox, TR("線上使用者"), 7, 291, 68, 33, CS_NONE, "onlineGroup"},
    {IDC_LIST_ONLINE, K::Button, TR("檢視"), 13, 305, 27, 14, CS_DISABLED, "listOnlineButton"},
    {IDC_KICK_USER, K::Button, TR("踢除"), 43, 305, 26, 14, CS_DISABLED, "kickUserButton"},

    {IDC_IP_GROUP, K::GroupBox, TR(" IP 攔截"), 79, 291, 98, 33, CS_NONE, "ipGroup"},
    {IDC_ADD_IP, K::Button, TR("新增"), 85, 305, 27, 14, CS_DISABLED, "addIpButton"},
    {IDC_LIST_IPS, K::Button, TR("檢視"), 115, 305, 27, 14, CS_DISABLED, "listIpsButton"},
    {IDC_DELETE_IP, K::Button, TR("刪除"), 145, 305, 26, 14, CS_DISABLED, "deleteIpButton"},

    {IDC_MAKER_LINK, K::Label, "Larkspur", 9, 331, 60, 10, CS_NONE, "makerLink"},
};

// At 490 by 349 units the window keeps a 7-unit margin all round: the log ends at 183 + 300 = 483
// and the command group at 309 + 33 = 342.
const DialogTemplateDef kTemplate = {"CConsoleDlg", TR("Bramble FTP Server 4.0 遠端管理工具"), 490,
                                     349, kControls};

// Controls absent here keep their template place as the window grows. SIZE flags stretch a control
// by the growth and MOVE flags shift it by it: the log stretches both ways, the command line
// widens and moves down, and the send button moves both ways to stay at the bottom right. The
// folder list only grows taller, so all extra width goes to the log. With no count beside the
// pointer LayoutTable returns, the closing {-1, 0} row is the table's only end marker.
const LayoutTableRow kLayout[] = {
    {IDC_CONNECTION_GROUP, LAYOUT_SIZE_X},
    {IDC_LOG_GROUP, LAYOUT_SIZE_X | LAYOUT_SIZE_Y},
    {IDC_LOG, LAYOUT_SIZE_X | LAYOUT_SIZE_Y},
    {IDC_FOLDER_LIST, LAYOUT_SIZE_Y},
    {IDC_DIVIDER, LAYOUT_SIZE_Y},
    {IDC_FOLDER_GROUP, LAYOUT_MOVE_Y},
    {IDC_REFRESH, LAYOUT_MOVE_Y},
    {IDC_DOWNLOAD, LAYOUT_MOVE_Y},
    {IDC_UPLOAD, LAYOUT_MOVE_Y},
    {IDC_NEW_FOLDER, LAYOUT_MOVE_Y},
    {IDC_DELETE_ENTRY, LAYOUT_MOVE_Y},
    {IDC_COMMAND_GROUP, LAYOUT_SIZE_X | LAYOUT_MOVE_Y},
    {IDC_COMMAND, LAYOUT_SIZE_X | LAYOUT_MOVE_Y},
    {IDC_SEND, LAYOUT_MOVE_X | LAYOUT_MOVE_Y},
    {IDC_ACCOUNTS_GROUP, LAYOUT_MOVE_Y},
    {IDC_ADD_USER, LAYOUT_MOVE_Y},
    {IDC_DELETE_USER, LAYOUT_MOVE_Y},
    {IDC_LIST_USERS, LAYOUT_MOVE_Y},
    {IDC_USER_PROPERTIES, LAYOUT_MOVE_Y},
    {IDC_EDIT_USER, LAYOUT_MOVE_Y},
    {IDC_ONLINE_GROUP, LAYOUT_MOVE_Y},
    {IDC_LIST_ONLINE, LAYOUT_MOVE_Y},
    {IDC_KICK_USER, LAYOUT_MOVE_Y},
    {IDC_IP_GROUP, LAYOUT_MOVE_Y},
    {IDC_ADD_IP, LAYOUT_MOVE_Y},
    {IDC_DELETE_IP, LAYOUT_MOVE_Y},
    {IDC_LIST_IPS, LAYOUT_MOVE_Y},
    {IDC_MAKER_LINK, LAYOUT_MOVE_Y},
    {-1, 0},
};

// Of these 21 ids, all but IDC_FOLDER_LIST start CS_DISABLED in kControls, matching the offline
// state the window opens in; IDC_CONNECT is not among them.
const int kOnlineControls[] = {
    IDC_DISCONNECT,  IDC_REFRESH,         IDC_NEW_FOLDER, IDC_DELETE_ENTRY,
    IDC_FOLDER_LIST, IDC_UPLOAD,          IDC_DOWNLOAD,   IDC_COMMAND,
    IDC_SEND,        IDC_CHANGE_PASSWORD, IDC_ADD_USER,   IDC_DELETE_USER,
    IDC_EDIT_USER,   IDC_USER_PROPERTIES, IDC_LIST_USERS, IDC_LIST_ONLINE,
    IDC_KICK_USER,   IDC_ADD_IP,          IDC_DELETE_IP,  IDC_LIST_IPS,
    IDC_FOLDER_PATH,
};

#undef TR

} // namespace

namespace ConsoleTemplate {

const DialogTemplateDef& Template()
{
    return kTemplate;
}

const LayoutTableRow* LayoutTable()
{
    return kLayout;
}

const int* OnlineControls(int& nCount)
{
    // std::size counts the array at compile time, so nCount is 21 now and follows any id added to
    // kOnlineControls without another edit.
    nCount = int(std::size(kOnlineControls));
    return kOnlineControls;
}

} // namespace ConsoleTemplate
