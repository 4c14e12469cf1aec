#pragma once

// Numbers of the program's dialogs, their controls, images and commands. A dialog looks its
// controls up by these ids (CDialogTemplate::Control); tests find them the same way.

// Common
constexpr int IDC_STATIC = -1; // a control that is never looked up
#ifndef IDOK                   // the Windows headers define these two as macros
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
#endif
constexpr int IDM_ABOUTBOX = 0x10;

// Dialogs
constexpr int IDD_ABOUTBOX = 100;
constexpr int IDD_CONSOLE = 102;
constexpr int IDD_NEW_FOLDER = 133;
constexpr int IDD_ADMIN_PASSWORD = 136;
constexpr int IDD_USER_ACCOUNT = 137;
constexpr int IDD_ACCOUNT_NAME = 138;
constexpr int IDD_IP_ADDRESS = 139;
constexpr int IDD_TRANSFER = 152;

// Images, clips and cursors
constexpr int IDR_MAINFRAME = 128; // application icon
constexpr int IDB_LOGO = 131;
constexpr int IDI_FILE = 143;
constexpr int IDB_BUTTON_SKIN = 145;
constexpr int IDI_FOLDER = 148;
constexpr int IDB_HEADER_SKIN = 156;
constexpr int IDR_CLIP_DOWNLOAD = 158;
constexpr int IDR_CLIP_UPLOAD = 159;
constexpr int IDC_CURSOR_LINK = 160;

// Main console window (dialog 102)
constexpr int IDC_LOG = 1000;
constexpr int IDC_COMMAND = 1001;
constexpr int IDC_SEND = 1002;
constexpr int IDC_COMMAND_GROUP = 1003;
constexpr int IDC_LOG_GROUP = 1004;
constexpr int IDC_CONNECT = 1006;
constexpr int IDC_DISCONNECT = 1007;
constexpr int IDC_CHANGE_PASSWORD = 1008;
constexpr int IDC_ACCOUNTS_GROUP = 1009;
constexpr int IDC_LIST_USERS = 1010;
constexpr int IDC_EDIT_USER = 1012;
constexpr int IDC_DELETE_USER = 1013;
constexpr int IDC_USER_PROPERTIES = 1014;
constexpr int IDC_HOST = 1016;
constexpr int IDC_USER_NAME = 1017;
constexpr int IDC_PASSIVE = 1018;
constexpr int IDC_PASSWORD = 1019;
constexpr int IDC_ADD_USER = 1022;
constexpr int IDC_ONLINE_GROUP = 1023;
constexpr int IDC_LIST_ONLINE = 1024;
constexpr int IDC_KICK_USER = 1025;
constexpr int IDC_IP_GROUP = 1026;
constexpr int IDC_ADD_IP = 1027;
constexpr int IDC_LIST_IPS = 1028;
constexpr int IDC_DELETE_IP = 1029;
constexpr int IDC_NEW_FOLDER = 1030;
constexpr int IDC_DELETE_ENTRY = 1031;
constexpr int IDC_FOLDER_LIST = 1041;
constexpr int IDC_REFRESH = 1043;
constexpr int IDC_UPLOAD = 1044;
constexpr int IDC_DOWNLOAD = 1045;
constexpr int IDC_CONNECTION_GROUP = 1056;
constexpr int IDC_HOST_LABEL = 1057;
constexpr int IDC_USER_NAME_LABEL = 1058;
constexpr int IDC_PASSWORD_LABEL = 1059;
constexpr int IDC_FOLDER_GROUP = 1060;
constexpr int IDC_MAKER_LINK = 1072;
constexpr int IDC_SECURITY = 1090; // connection security choice

// New folder (dialog 133)
constexpr int IDC_NEW_FOLDER_NAME = 1001;

// Administrator password (dialog 136)
constexpr int IDC_ADMIN_PASSWORD = 1001;
constexpr int IDC_ADMIN_CONFIRM = 1044;

// User account (dialog 137)
constexpr int IDC_ACCOUNT = 1001;
constexpr int IDC_ACCOUNT_DISABLED = 1045;
constexpr int IDC_ACCOUNT_PASSWORD = 1046;
constexpr int IDC_ACCOUNT_HOME = 1047;
constexpr int IDC_ALLOW_UPLOAD = 1048;
constexpr int IDC_ALLOW_DOWNLOAD = 1049;
constexpr int IDC_ALLOW_DELETE = 1050;
constexpr int IDC_ALLOW_RENAME = 1051;
constexpr int IDC_ALLOW_CREATE_DIR = 1052;
constexpr int IDC_ALLOW_LIST = 1053;
constexpr int IDC_ACCOUNT_ANONYMOUS = 1061;
constexpr int IDC_PASSWORD_NOTE = 1062;
constexpr int IDC_HOME_NOTE = 1064;
constexpr int IDC_ALLOW_CHANGE_PASSWORD = 1071;

// Account name (dialog 138) and IP address (dialog 139)
constexpr int IDC_ACCOUNT_NAME = 1054;
constexpr int IDC_IP_ADDRESS = 1055;

// Transfer progress (dialog 152)
constexpr int IDC_TRANSFER_PROGRESS = 1063;
constexpr int IDC_TRANSFER_TIME_LEFT = 1064;
constexpr int IDC_TRANSFER_SPEED = 1065;
constexpr int IDC_TRANSFER_ANIMATION = 1066;
constexpr int IDC_TRANSFER_CAPTION = 1067;
constexpr int IDC_TRANSFER_STATUS = 1068;

// Main window: the remote folder's path above the list, and the divider between the folder
// list and the log
constexpr int IDC_FOLDER_PATH = 1080;
constexpr int IDC_DIVIDER = 1081;

// Batch transfer progress; it also has the animation (1066), the progress bar (1063), the
// time-left (1064) and speed (1065) lines and the status line (1068) of dialog 152.
constexpr int IDC_BATCH_CURRENT = 1100;
constexpr int IDC_BATCH_FILES = 1101;
constexpr int IDC_BATCH_BYTES = 1102;
constexpr int IDC_BATCH_SKIP = 1103;

// Batch summary
constexpr int IDC_BATCH_SUMMARY_TEXT = 1110;
constexpr int IDC_BATCH_NOTES = 1111;
constexpr int IDC_BATCH_NOTES_CUT = 1112;
constexpr int IDC_BATCH_COPY = 1113;
