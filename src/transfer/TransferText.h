#pragma once

#include "engine/TransferDisplay.h"
#include "engine/TransferFailure.h"

#include <QString>

// The texts a transfer shows: its status line, its failure message, and its speed and
// time-left lines, all from the string table.
namespace TransferText {

// A speed in bytes per millisecond: below 1.0 as bytes per second (r x 1024, no decimals),
// below 10.0 with two decimals, below 1024 without, both as "KB/秒" of r itself; from 1024 as
// "MB/秒" of r / 1024, with two decimals below 10, one below 100, none above.
QString SpeedText(double dBytesPerMs);

// A byte count: bytes below 1024, then KB with one decimal, then MB with two.
QString FormatSize(qint64 nBytes);

// "1 分 30 秒 ( 3.00 MB 之 1.5 KB 已複製)": the time left, then the size part.
QString TimeLeftText(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize);
// The time part alone: "59 秒", "1 分", "1 分 30 秒".
QString TimeText(qint64 nSeconds);

// A batch's texts: "檔案 3 / 120"; the bytes moved of the whole, "3.00 MB 之 1.5 KB", or the
// bytes alone while the whole is not known (nTotalSize < 0); the listing line.
QString BatchFileText(int nFile, int nFiles);
QString BatchBytesText(qint64 nBytesDone, qint64 nTotalSize);
QString BatchListingText(int nFolders, int nFiles);
// What a batch entry that was not moved shows as its reason: its failure's message, or for a
// declined replacement that the target was kept.
QString BatchNoteReason(const TransferFailure& failure);

// A status line: the string-table text, with %1 replaced where it has one.
QString StatusText(int nStringId, const QString& strText);
QString StatusText(TransferStatus eStatus, const QString& strText);
// The string-table text a status is shown with.
int StatusStringId(TransferStatus eStatus);

// The message a failure is shown with: the string-table text of its kind, filled with its
// details. Empty when there is nothing to show (TransferError::None and Declined).
QString ErrorText(const TransferFailure& failure);
// The string-table text of a failure's kind; 0 for None and Declined.
int ErrorStringId(TransferError eError);

// printf's "%0.<n>f" without the C locale's decimal separator.
QString Fixed(double dValue, int nDecimals);

} // namespace TransferText
