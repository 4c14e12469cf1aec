#pragma once

#include <QString>

// The texts of the transfer's speed and time-left lines.
namespace TransferText {

// A speed in bytes per millisecond: below 1.0 as bytes per second (r x 1024, no decimals),
// below 10.0 with two decimals, above that without, both as "KB/秒" of r itself.
QString SpeedText(double dBytesPerMs);

// A byte count: bytes below 1024, then KB with one decimal, then MB with two.
QString FormatSize(qint64 nBytes);

// "1 分 30 秒 ( 3.00 MB 之 1.5 KB 已複製)": the time left, then the size part.
QString TimeLeftText(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize);

// A status line: the string-table text, with %1 replaced where it has one.
QString StatusText(int nStringId, const QString& strText);

// The server's bytes as text: UTF-8 when they are valid UTF-8, Big5 otherwise.
QString ServerText(const QByteArray& bytes);

// printf's "%0.<n>f" without the C locale's decimal separator.
QString Fixed(double dValue, int nDecimals);

} // namespace TransferText
