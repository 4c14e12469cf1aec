/*
 * Turns message ids into the texts shown to the user. The enum fixes each id's number; Source
 * switches on an id and returns a literal wrapped in QT_TRANSLATE_NOOP under the context
 * "StringTable", which marks it for Qt's translation tools but yields the plain literal. Text then
 * passes that literal to QCoreApplication::translate under the same context, so the two context
 * strings must stay identical or no translation is found. An id with no case gets nullptr from
 * Source and an empty QString from Text.
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The program's user-facing message texts, by number. Texts with %1/%2 are filled with
// QString::arg(). Use StringTable::Text(IDS_...) so a translation can be added later.
enum StringId
{
    // Every value is written out, so adding or moving an entry never renumbers the others. The
    // numbers skipped here are the ones Source's comment lists as unused.
    IDS_ABOUTBOX = 101,
    IDS_SOCKETS_INIT_FAILED = 103,
    IDS_DOWNLOAD_CAPTION = 104,
    IDS_STATUS_CONNECTED = 105,
    IDS_STATUS_RESOLVING = 107,
    IDS_STATUS_RESOLVED = 108,
    IDS_STATUS_CONNECTING = 109,
    IDS_ERR_OPEN_REMOTE = 110,
    IDS_STATUS_FILE_INFO = 111,
    IDS_UPLOAD_CAPTION = 112,
    IDS_ERR_SESSION = 113,
    IDS_ERR_CONNECT = 114,
    IDS_ERR_TRANSFER = 116,
    IDS_PERCENT_CAPTION = 117,
    IDS_STATUS_DOWNLOADING = 118,
    IDS_SIZE_PART = 119,
    IDS_SECONDS = 120,
    IDS_MINUTES = 121,
    IDS_MINUTES_SECONDS = 122,
    IDS_BYTES = 123,
    IDS_STATUS_UPLOADING = 124,
    IDS_KB = 125,
    IDS_ERR_UPLOAD = 126,
    IDS_MB = 127,
    IDS_ERR_NO_RESTART_COMMAND = 128,
    IDS_TIME_LEFT = 129,
    IDS_BYTES_PER_SEC = 130,
    IDS_KB_PER_SEC = 131,
    IDS_ASK_REPLACE = 132,
    IDS_ERR_OPEN_DOWNLOAD = 133,
    IDS_STATUS_CANCELLING = 134,
    IDS_ERR_OPEN_UPLOAD = 135,
    IDS_UPLOAD_TITLE = 136,
    IDS_ERR_RESTART_SEND = 138,
    IDS_ERR_RESTART_REPLY = 140,
    IDS_ERR_SEEK = 141,
    IDS_ERR_THREAD = 142,
    IDS_ERR_DATA_PEER = 143,
    IDS_ASK_UPLOAD_DIRECTLY = 144,
    IDS_ERR_RENAME_AFTER_DELETE = 145,
    // Out of numeric order. Only the explicit value counts, so it sits with the other rate texts
    // without clashing with 145 or 147.
    IDS_MB_PER_SEC = 146,
    IDS_ERR_UNSAFE_NAME = 147,
    IDS_ERR_NOT_ENCODABLE = 148,
    IDS_ERR_SKIPPED = 149,
    IDS_ERR_LIST_FOLDER = 150,
    IDS_ERR_MAKE_FOLDER = 151,
    IDS_ERR_TOO_DEEP = 152,
    IDS_ERR_NOT_A_FILE = 153,
    IDS_BATCH_FILE_OF = 154,
    IDS_BATCH_LISTING = 155,
    IDS_BATCH_DOWNLOADED = 156,
    IDS_BATCH_UPLOADED = 157,
    IDS_BATCH_DOWNLOAD_ENDED = 158,
    IDS_BATCH_UPLOAD_ENDED = 159,
    IDS_BATCH_DOWNLOAD_CANCELLED = 160,
    IDS_BATCH_UPLOAD_CANCELLED = 161,
    IDS_BATCH_STOPPED = 162,
    IDS_BATCH_NOTES_CUT = 163,
    IDS_BATCH_SKIPPED = 164,
    IDS_BATCH_FAILED = 165,
    IDS_BATCH_DECLINED = 166,
    IDS_BATCH_UPLOAD_TITLE = 167,
    IDS_BATCH_DOWNLOAD_TITLE = 168,
};

namespace StringTable {

// The untranslated source text of an id; nullptr for a number that holds no text
// (102, 106, 115, 137 and 139 are unused).
inline const char* Source(int id)
{
    // Case order does not matter. Each id is matched by value, and the rate cases below follow the
    // enum's grouping rather than its numbers.
    switch (id) {
    case IDS_ABOUTBOX:
        // In Qt labels, "&" before a letter marks that letter as the keyboard mnemonic when the
        // text is used on a menu item or button.
        return QT_TRANSLATE_NOOP("StringTable", "關於 Coppice(&A)...");
    case IDS_SOCKETS_INIT_FAILED:
        return QT_TRANSLATE_NOOP("StringTable", "Windows sockets 啟始失敗。");
    case IDS_DOWNLOAD_CAPTION:
        // %2 comes before %1 in the text, but arg() always fills the lowest-numbered marker first.
        // So Text(IDS_DOWNLOAD_CAPTION).arg(a).arg(b) puts a where %1 stands and b where %2
        // stands.
        return QT_TRANSLATE_NOOP("StringTable", "自 %2 下載  %1 ");
    case IDS_STATUS_CONNECTED:
        return QT_TRANSLATE_NOOP("StringTable", "連線到 %1");
    case IDS_STATUS_RESOLVING:
        return QT_TRANSLATE_NOOP("StringTable", "解析名稱： %1");
    case IDS_STATUS_RESOLVED:
        return QT_TRANSLATE_NOOP("StringTable", "名稱解析為： %1");
    case IDS_STATUS_CONNECTING:
        return QT_TRANSLATE_NOOP("StringTable", "正在連線到 %1");
    case IDS_ERR_OPEN_REMOTE:
        return QT_TRANSLATE_NOOP("StringTable", "檔案開啟錯誤：%1");
    case IDS_STATUS_FILE_INFO:
        return QT_TRANSLATE_NOOP("StringTable", "取得檔案資訊");
    case IDS_UPLOAD_CAPTION:
        // The two markers touch. .arg("x").arg("d/") gives "上傳至 d/x", so any separator has to come
        // with the second argument.
        return QT_TRANSLATE_NOOP("StringTable", "上傳至 %2%1");
    case IDS_ERR_SESSION:
        // This text is identical to IDS_ERR_TRANSFER's. Both share the same context and source, so
        // translate returns the same result for both and they cannot be translated differently.
        return QT_TRANSLATE_NOOP("StringTable", "檔案下載錯誤：%1");
    case IDS_ERR_CONNECT:
        return QT_TRANSLATE_NOOP("StringTable", "連線至伺服器發生錯誤：%1");
    case IDS_ERR_TRANSFER:
        return QT_TRANSLATE_NOOP("StringTable", "檔案下載錯誤：%1");
    case IDS_PERCENT_CAPTION:
        // The "%" after %1 stays literal because "% " is not a marker. For example,
        // .arg(42).arg("3 秒") gives "已完成  42%  -  3 秒".
        return QT_TRANSLATE_NOOP("StringTable", "已完成  %1%  -  %2");
    case IDS_STATUS_DOWNLOADING:
        return QT_TRANSLATE_NOOP("StringTable", "正在下載檔案");
    case IDS_SIZE_PART:
        // The order is reversed again, as in the download caption: the first arg() fills %1, which
        // stands at the end of the text.
        return QT_TRANSLATE_NOOP("StringTable", " %2 之 %1");
    case IDS_SECONDS:
        return QT_TRANSLATE_NOOP("StringTable", "%1 秒");
    case IDS_MINUTES:
        return QT_TRANSLATE_NOOP("StringTable", "%1 分");
    case IDS_MINUTES_SECONDS:
        return QT_TRANSLATE_NOOP("StringTable", "%1 分 %2 秒");
    case IDS_BYTES:
        return QT_TRANSLATE_NOOP("StringTable", "%1 位元組");
    case IDS_STATUS_UPLOADING:
        return QT_TRANSLATE_NOOP("StringTable", "檔案上傳中");
    case IDS_KB:
        return QT_TRANSLATE_NOOP("StringTable", "%1 KB");
    case IDS_ERR_UPLOAD:
        return QT_TRANSLATE_NOOP("StringTable", "檔案上傳錯誤 %1");
    case IDS_MB:
        return QT_TRANSLATE_NOOP("StringTable", "%1 MB");
    case IDS_ERR_NO_RESTART_COMMAND:
        return QT_TRANSLATE_NOOP("StringTable", "指令不支援，請升級至 IE5 以上");
    case IDS_TIME_LEFT:
        return QT_TRANSLATE_NOOP("StringTable", "%1 (%2 已複製)");
    case IDS_BYTES_PER_SEC:
        return QT_TRANSLATE_NOOP("StringTable", "%1 位元組 / 秒");
    case IDS_KB_PER_SEC:
        return QT_TRANSLATE_NOOP("StringTable", "%1 KB/秒");
    case IDS_MB_PER_SEC:
        return QT_TRANSLATE_NOOP("StringTable", "%1 MB/秒");
    case IDS_ASK_REPLACE:
        // The embedded \n splits the question over two lines. It is part of the source text, so a
        // translation must reproduce it to keep the layout.
        return QT_TRANSLATE_NOOP("StringTable", "檔案 '%1' 已存在\n您要取代它嗎?");
    case IDS_ERR_OPEN_DOWNLOAD:
        return QT_TRANSLATE_NOOP("StringTable", "開啟下載檔案錯誤 %1");
    case IDS_STATUS_CANCELLING:
        return QT_TRANSLATE_NOOP("StringTable", "取消傳遞工作");
    case IDS_ERR_OPEN_UPLOAD:
        return QT_TRANSLATE_NOOP("StringTable", "開啟上傳檔案錯誤 %1");
    case IDS_UPLOAD_TITLE:
        return QT_TRANSLATE_NOOP("StringTable", "檔案上傳");
    case IDS_ERR_RESTART_SEND:
        return QT_TRANSLATE_NOOP("StringTable", "續傳錯誤 %1");
    case IDS_ERR_RESTART_REPLY:
        return QT_TRANSLATE_NOOP("StringTable", "伺服器回應不支援續傳 %1");
    case IDS_ERR_SEEK:
        return QT_TRANSLATE_NOOP("StringTable", "無法計算檔案終點 %1");
    case IDS_ERR_THREAD:
        return QT_TRANSLATE_NOOP("StringTable", "無法建立執行緒 %1");
    case IDS_ERR_DATA_PEER:
        // Adjacent string literals join at compile time, so the macro and the translation lookup
        // see one single text.
        return QT_TRANSLATE_NOOP("StringTable",
                                 "資料連線來自 %1，不是伺服器 %2，已拒絕；檔案沒有傳遞。");
    case IDS_ASK_UPLOAD_DIRECTLY:
        // %1 appears several times. arg() replaces every occurrence of the lowest marker, so one
        // call fills all of them, and the following calls fill %2 and then %3.
        return QT_TRANSLATE_NOOP("StringTable",
                                 "檔案已完整上傳為暫存檔 '%2'，但伺服器拒絕將它改名為 '%1'：\n"
                                 "%3\n'%1' 維持原狀。\n\n"
                                 "您要改為直接上傳至 '%1' 嗎?\n"
                                 "直接上傳時，若傳遞被取消或中斷，'%1' 將只留下部分檔案。");
    // It takes the same three markers in the same order as IDS_ASK_UPLOAD_DIRECTLY, so callers can
    // pass their arguments in one order for both texts.
    case IDS_ERR_RENAME_AFTER_DELETE:
        return QT_TRANSLATE_NOOP("StringTable",
                                 "伺服器拒絕將暫存檔 '%2' 改名為 '%1'，而原有的 '%1' 已被刪除。"
                                 "新檔案完整保存在 '%2'。%3");
    case IDS_ERR_UNSAFE_NAME:
        return QT_TRANSLATE_NOOP("StringTable",
                                 "名稱會離開所選的資料夾，或不能作為本機名稱，已略過。%1");
    case IDS_ERR_NOT_ENCODABLE:
        return QT_TRANSLATE_NOOP("StringTable", "名稱無法以伺服器使用的編碼送出，已略過。%1");
    case IDS_ERR_SKIPPED:
        return QT_TRANSLATE_NOOP("StringTable", "已略過。%1");
    case IDS_ERR_LIST_FOLDER:
        return QT_TRANSLATE_NOOP("StringTable", "無法列出資料夾：%1");
    case IDS_ERR_MAKE_FOLDER:
        return QT_TRANSLATE_NOOP("StringTable", "無法建立資料夾：%1");
    case IDS_ERR_TOO_DEEP:
        return QT_TRANSLATE_NOOP("StringTable", "資料夾層數太深，已略過。%1");
    case IDS_ERR_NOT_A_FILE:
        return QT_TRANSLATE_NOOP("StringTable", "不是檔案或資料夾，已略過。%1");
    case IDS_BATCH_FILE_OF:
        return QT_TRANSLATE_NOOP("StringTable", "檔案 %1 / %2");
    case IDS_BATCH_LISTING:
        return QT_TRANSLATE_NOOP("StringTable", "正在列出資料夾… %1 個資料夾，%2 個檔案");
    case IDS_BATCH_DOWNLOADED:
        return QT_TRANSLATE_NOOP("StringTable", "%1 個檔案下載完成");
    case IDS_BATCH_UPLOADED:
        return QT_TRANSLATE_NOOP("StringTable", "%1 個檔案上傳完成");
    case IDS_BATCH_DOWNLOAD_ENDED:
        // Three counts are filled in order, e.g. .arg(5).arg(1).arg(0) for five done, one skipped
        // and none failed. The upload text below takes the same order.
        return QT_TRANSLATE_NOOP("StringTable", "下載結束：%1 個檔案完成，%2 個略過，%3 個失敗。");
    case IDS_BATCH_UPLOAD_ENDED:
        return QT_TRANSLATE_NOOP("StringTable", "上傳結束：%1 個檔案完成，%2 個略過，%3 個失敗。");
    case IDS_BATCH_DOWNLOAD_CANCELLED:
        return QT_TRANSLATE_NOOP("StringTable", "下載已取消。取消前 %1 個檔案完成，%2 個略過，"
                                                "%3 個失敗。");
    case IDS_BATCH_UPLOAD_CANCELLED:
        return QT_TRANSLATE_NOOP("StringTable", "上傳已取消。取消前 %1 個檔案完成，%2 個略過，"
                                                "%3 個失敗。");
    case IDS_BATCH_STOPPED:
        return QT_TRANSLATE_NOOP("StringTable", "傳遞無法繼續：%1");
    case IDS_BATCH_NOTES_CUT:
        return QT_TRANSLATE_NOOP("StringTable", "只列出前 %1 項，共 %2 項。");
    case IDS_BATCH_SKIPPED:
        return QT_TRANSLATE_NOOP("StringTable", "略過");
    case IDS_BATCH_FAILED:
        return QT_TRANSLATE_NOOP("StringTable", "失敗");
    case IDS_BATCH_DECLINED:
        return QT_TRANSLATE_NOOP("StringTable", "已存在，未取代。");
    case IDS_BATCH_UPLOAD_TITLE:
        return QT_TRANSLATE_NOOP("StringTable", "上傳結果");
    case IDS_BATCH_DOWNLOAD_TITLE:
        return QT_TRANSLATE_NOOP("StringTable", "下載結果");
    // Any id without a case lands here, including the unused numbers and negative values. For
    // example, Source(102) returns nullptr.
    default:
        return nullptr;
    }
}

// The text of an id, translated; empty for an unused number.
inline QString Text(int id)
{
    // The null check keeps a nullptr from reaching translate, so an unused id reads as an empty
    // text rather than failing.
    const char* source = Source(id);
    // When no translator provides an entry, QCoreApplication::translate returns the source text
    // unchanged. So without a translation the user sees the literal from Source.
    return source ? QCoreApplication::translate("StringTable", source) : QString();
}

} // namespace StringTable
