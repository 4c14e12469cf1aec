"""Reply texts of the SITE commands, in English and in Traditional Chinese.
The Chinese set is used when the server talks CP950 on the wire."""

# Fields of a table row are joined by TABs; the console lines them up.
TEXTS = {
    "admin_only": (
        "SITE {cmd} is for the administrator only.",
        "權限不足：只有管理員可以使用 SITE {cmd}。"),
    "syntax": (
        "Syntax: SITE {usage}",
        "語法：SITE {usage}"),
    "no_account": (
        "No account named {name}.",
        "帳號 {name} 不存在。"),
    "account_exists": (
        "Account {name} already exists.",
        "帳號 {name} 已經存在。"),
    "bad_name": (
        "Invalid account name \"{name}\": up to 64 characters, without spaces "
        "or slashes.",
        "帳號名稱「{name}」無效：最多 64 個字元，不可包含空白或斜線。"),
    "password_required": (
        "A password is required; only the anonymous account may have none.",
        "必須設定密碼，只有 anonymous 帳號可以不設密碼。"),
    "user_added": (
        "Account {name} added, home folder {home}.",
        "已新增帳號 {name}，根目錄為 {home}。"),
    "attr_set": (
        "{name}: {attr} set to {value}.",
        "帳號 {name} 的 {attr} 已設為 {value}。"),
    "password_set": (
        "{name}: password changed.",
        "帳號 {name} 的密碼已變更。"),
    "unknown_attr": (
        "Unknown attribute \"{attr}\"; use one of: {attrs}.",
        "未知的屬性「{attr}」，可用的屬性：{attrs}。"),
    "no_value": (
        "No value given for {attr}.",
        "未指定 {attr} 的值。"),
    "bad_bool": (
        "{attr} takes true or false, not \"{value}\".",
        "{attr} 的值必須是 true 或 false，不能是「{value}」。"),
    "bad_home": (
        "Cannot use {home} as home folder: {why}.",
        "無法使用 {home} 作為根目錄：{why}。"),
    "admin_protected": (
        "The administrator account {name} cannot be deleted or disabled.",
        "管理員帳號 {name} 不能刪除或停用。"),
    "user_deleted": (
        "Account {name} deleted; its home folder {home} is kept.",
        "已刪除帳號 {name}，保留其根目錄 {home}。"),
    "listuser_head": (
        "Accounts: {count}",
        "帳號清單，共 {count} 個："),
    "listuser_columns": (
        "Name\tHome\tEnabled\tPermissions",
        "帳號\t根目錄\t啟用\t權限"),
    "listuser_end": (
        "End of account list.",
        "帳號清單結束。"),
    "descuser_head": (
        "Attributes of {name}:",
        "帳號 {name} 的屬性："),
    "descuser_columns": (
        "Attribute\tValue",
        "屬性\t值"),
    "descuser_end": (
        "End of attributes.",
        "屬性清單結束。"),
    "who_head": (
        "Sessions online: {count}",
        "線上連線，共 {count} 個："),
    "who_columns": (
        "ID\tAccount\tAddress\tLogin time\tCommand",
        "編號\t帳號\t來源位址\t登入時間\t目前指令"),
    "who_end": (
        "End of session list.",
        "連線清單結束。"),
    "kicked": (
        "Ended {count} session{s} of {name}.",
        "已中斷 {name} 的 {count} 個連線。"),
    "kick_not_self": (
        " Your own session stays open.",
        "您自己的連線不受影響。"),
    "kicked_notice": (
        "Your session was ended by the administrator.",
        "您的連線已被管理員中斷。"),
    "ip_added": (
        "{ip} added to the block list.",
        "已將 {ip} 加入封鎖清單。"),
    "ip_exists": (
        "{ip} is already blocked.",
        "{ip} 已在封鎖清單中。"),
    "ip_removed": (
        "{ip} removed from the block list.",
        "已將 {ip} 自封鎖清單移除。"),
    "ip_missing": (
        "{ip} is not in the block list.",
        "{ip} 不在封鎖清單中。"),
    "bad_ip": (
        "Not an IPv4 address: \"{text}\".",
        "不是有效的 IPv4 位址：「{text}」。"),
    "own_ip": (
        "Refusing to block {ip}: you are connected from that address.",
        "不能封鎖 {ip}：這是您目前連線使用的位址。"),
    "listip_head": (
        "Blocked addresses: {count}",
        "封鎖的 IP 位址，共 {count} 個："),
    "listip_columns": (
        "Address",
        "IP 位址"),
    "listip_end": (
        "End of block list.",
        "封鎖清單結束。"),
    "blocked": (
        "Connections from {ip} are blocked.",
        "來自 {ip} 的連線已被封鎖。"),
    "pswd_denied": (
        "This account may not change its own password.",
        "此帳號不允許自行修改密碼。"),
    "pswd_wrong": (
        "The current password is wrong; password not changed.",
        "目前的密碼不正確，密碼未變更。"),
    "pswd_empty": (
        "The new password may not be empty.",
        "新密碼不能是空白。"),
    "pswd_done": (
        "Password changed.",
        "密碼已變更。"),
    "not_text": (
        "Command refused: it holds bytes that are not {encoding} text.",
        "指令含有不是 {encoding} 文字的位元組，已拒絕執行。"),
    "not_saved": (
        "Change not saved: cannot write the accounts file ({why}).",
        "變更未儲存：無法寫入帳號檔（{why}）。"),
    # The console looks for "is on" / "is off" in these two, in either language.
    "dirstyle_on": (
        "MS-DOS style listing is on.",
        "MS-DOS 列表格式 is on：目錄列表使用 MS-DOS 格式。"),
    "dirstyle_off": (
        "MS-DOS style listing is off.",
        "MS-DOS 列表格式 is off：目錄列表使用 UNIX 格式。"),
    "dirstyle_unix": (
        "SITE DIRSTYLE is not available: this server lists in UNIX style only.",
        "此伺服器只提供 UNIX 列表格式，不支援 SITE DIRSTYLE。"),
}


def text(key, chinese, **fields):
    english, traditional = TEXTS[key]
    return (traditional if chinese else english).format(**fields)
