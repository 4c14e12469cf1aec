/*
 * Turns transfer states, failures, speeds, sizes and times into display text, each taken from a
 * string-table entry and filled through QString::arg. StatusStringId and ErrorStringId map enum
 * values to string ids, and StatusText and ErrorText look those ids up; an id of 0 means there is
 * nothing to show. Every decimal number goes through Fixed, which formats with std::to_chars, so
 * the output does not depend on the locale. SpeedText, FormatSize and TimeText each pick a unit
 * from the size of the value before formatting it.
 */
#include "transfer/TransferText.h"

#include "engine/ServerText.h"
#include "res/StringTable.h"

#include <charconv>
#include <cmath>

namespace TransferText {

QString Fixed(double dValue, int nDecimals)
{
    // Non-finite values keep QString::number's spelling rather than to_chars's.
    if (!std::isfinite(dValue))
        return QString::number(dValue);
    // The largest finite double has 309 integer digits, so this buffer holds any value with a
    // moderate nDecimals; a request that does not fit makes to_chars report an error, which is
    // handled below.
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof(buffer), dValue, std::chars_format::fixed, nDecimals);
    // The digits did not fit, so Qt's own formatting takes over.
    if (result.ec != std::errc())
        return QString::number(dValue, 'f', nDecimals);
    // to_chars writes only ASCII digits, '-' and '.', with no terminator, so the length comes from
    // result.ptr.
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

QString StatusText(int nStringId, const QString& strText)
{
    const QString text = StringTable::Text(nStringId);
    // A text without %1 is returned as it is, because arg on a string with no placeholder would
    // warn and leave it unchanged anyway.
    return text.contains(QLatin1String("%1")) ? text.arg(strText) : text;
}

QString StatusText(TransferStatus eStatus, const QString& strText)
{
    return StatusText(StatusStringId(eStatus), strText);
}

int StatusStringId(TransferStatus eStatus)
{
    switch (eStatus) {
    case TransferStatus::Resolving:
        return IDS_STATUS_RESOLVING;
    case TransferStatus::Resolved:
        return IDS_STATUS_RESOLVED;
    case TransferStatus::Connecting:
        return IDS_STATUS_CONNECTING;
    case TransferStatus::Connected:
        return IDS_STATUS_CONNECTED;
    case TransferStatus::FileInfo:
        return IDS_STATUS_FILE_INFO;
    case TransferStatus::Downloading:
        return IDS_STATUS_DOWNLOADING;
    case TransferStatus::Uploading:
        return IDS_STATUS_UPLOADING;
    }
    // Reached only for a value outside the enum; 0 is the id that stands for no text.
    return 0;
}

int ErrorStringId(TransferError eError)
{
    switch (eError) {
    case TransferError::None:
    case TransferError::Declined:
        // Neither kind has a message: None is success, and a declined replacement gets its own
        // wording from BatchNoteReason.
        return 0;
    case TransferError::Session:
        return IDS_ERR_SESSION;
    case TransferError::Thread:
        return IDS_ERR_THREAD;
    case TransferError::Connect:
        return IDS_ERR_CONNECT;
    case TransferError::OpenUpload:
        return IDS_ERR_OPEN_UPLOAD;
    case TransferError::OpenDownload:
        return IDS_ERR_OPEN_DOWNLOAD;
    case TransferError::Seek:
        return IDS_ERR_SEEK;
    case TransferError::OpenRemote:
        return IDS_ERR_OPEN_REMOTE;
    case TransferError::LocalData:
    case TransferError::Download:
        // Both kinds share the generic transfer message.
        return IDS_ERR_TRANSFER;
    case TransferError::Upload:
        return IDS_ERR_UPLOAD;
    case TransferError::RestartRefused:
        return IDS_ERR_RESTART_REPLY;
    case TransferError::RestartFailed:
        return IDS_ERR_RESTART_SEND;
    case TransferError::DataPeer:
        return IDS_ERR_DATA_PEER;
    case TransferError::RenameAfterDelete:
        return IDS_ERR_RENAME_AFTER_DELETE;
    case TransferError::UnsafeName:
        return IDS_ERR_UNSAFE_NAME;
    case TransferError::NotEncodable:
        return IDS_ERR_NOT_ENCODABLE;
    case TransferError::Skipped:
        return IDS_ERR_SKIPPED;
    case TransferError::ListFolder:
        return IDS_ERR_LIST_FOLDER;
    case TransferError::MakeFolder:
        return IDS_ERR_MAKE_FOLDER;
    case TransferError::TooDeep:
        return IDS_ERR_TOO_DEEP;
    case TransferError::NotAFile:
        return IDS_ERR_NOT_A_FILE;
    }
    return 0;
}

QString ErrorText(const TransferFailure& failure)
{
    const int nStringId = ErrorStringId(failure.eError);
    // None and Declined end here with an empty text.
    if (nStringId == 0)
        return {};
    const QString text = StringTable::Text(nStringId);
    switch (failure.eError) {
    case TransferError::DataPeer:
        // This text has two placeholders: the detail first, then the server address.
        return text.arg(failure.strDetail, failure.strServerAddress);
    case TransferError::RenameAfterDelete:
        // The new file is whole under the temporary name: the message says where.
        return text.arg(ServerText::Decode(failure.baRemotePath),
                        ServerText::Decode(failure.baTempPath), u'\n' + failure.strDetail);
    default:
        // Every other kind fills its text with the detail alone.
        return text.arg(failure.strDetail);
    }
}

QString SpeedText(double dBytesPerMs)
{
    // Example: 0.5 bytes per ms gives 0.5 × 1024 = 512, shown with no decimals as bytes per
    // second.
    if (dBytesPerMs < 1.0)
        return StringTable::Text(IDS_BYTES_PER_SEC).arg(Fixed(dBytesPerMs * 1024.0, 0));
    // Example: 3.456 gives "3.46" KB/s.
    if (dBytesPerMs < 10.0)
        return StringTable::Text(IDS_KB_PER_SEC).arg(Fixed(dBytesPerMs, 2));
    // The test is made on the rounded text, so a value such as 1023.7, which would print as
    // "1024", moves on to megabytes: 1023.7 / 1024 ≈ 0.9997, shown as "1.00".
    if (Fixed(dBytesPerMs, 0).toDouble() < 1024.0)
        return StringTable::Text(IDS_KB_PER_SEC).arg(Fixed(dBytesPerMs, 0));
    // A fast link reads in megabytes, not as a six-digit count of kilobytes.
    const double dMb = dBytesPerMs / 1024.0;
    // The bounds are where rounding would add a digit: 9.995 with two decimals would read "10.00",
    // so it takes one and reads "10.0"; in the same way 99.95 takes none and reads "100".
    const int nDecimals = dMb < 9.995 ? 2 : dMb < 99.95 ? 1 : 0;
    return StringTable::Text(IDS_MB_PER_SEC).arg(Fixed(dMb, nDecimals));
}

QString FormatSize(qint64 nBytes)
{
    // Example: 1023 is shown as a plain byte count.
    if (nBytes < 1024)
        return StringTable::Text(IDS_BYTES).arg(nBytes);
    if (nBytes < 1048576)
        return StringTable::Text(IDS_KB).arg(Fixed(double(nBytes) / 1024.0, 1));
    // Example: 3145728 bytes is exactly 3 MB, shown as "3.00".
    return StringTable::Text(IDS_MB).arg(Fixed(double(nBytes) / 1048576.0, 2));
}

QString TimeText(qint64 nSeconds)
{
    // Under a minute only the seconds show; a negative count also takes this branch.
    if (nSeconds < 60)
        return StringTable::Text(IDS_SECONDS).arg(nSeconds);
    const qint64 m = nSeconds / 60;
    const qint64 s = nSeconds % 60;
    // Example: 90 gives m = 1 and s = 30, shown with the minutes-and-seconds text; 120 gives s =
    // 0, shown as "2" minutes alone.
    return s == 0
               ? StringTable::Text(IDS_MINUTES).arg(m)
               : StringTable::Text(IDS_MINUTES_SECONDS).arg(QString::number(m), QString::number(s));
}

QString TimeLeftText(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize)
{
    const QString size =
        StringTable::Text(IDS_SIZE_PART).arg(FormatSize(nBytesDone), FormatSize(nTotalSize));
    // The size part is built first and fills the second placeholder of the time-left text.
    return StringTable::Text(IDS_TIME_LEFT).arg(TimeText(nSeconds), size);
}

QString BatchFileText(int nFile, int nFiles)
{
    // Chained arg calls each fill the lowest placeholder left: first nFile, then nFiles.
    return StringTable::Text(IDS_BATCH_FILE_OF).arg(nFile).arg(nFiles);
}

QString BatchBytesText(qint64 nBytesDone, qint64 nTotalSize)
{
    // A negative total means the total is not known yet, so only the count so far is shown,
    // without the size-part wording.
    if (nTotalSize < 0)
        return FormatSize(nBytesDone);
    // trimmed drops any leading or trailing white space in the size-part text, because here it
    // stands on its own rather than inside the time-left line.
    return StringTable::Text(IDS_SIZE_PART)
        .arg(FormatSize(nBytesDone), FormatSize(nTotalSize))
        .trimmed();
}

QString BatchListingText(int nFolders, int nFiles)
{
    return StringTable::Text(IDS_BATCH_LISTING).arg(nFolders).arg(nFiles);
}

QString BatchNoteReason(const TransferFailure& failure)
{
    // ErrorStringId gives 0 for Declined, so this kind needs its own text here.
    if (failure.eError == TransferError::Declined)
        return StringTable::Text(IDS_BATCH_DECLINED);
    return ErrorText(failure);
}

} // namespace TransferText
