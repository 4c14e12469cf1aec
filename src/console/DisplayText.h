#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// Turning the server's bytes into text for the screen and typed text back into bytes.
// Lines are UTF-8 when they are valid UTF-8 and Big5 (code page 950) otherwise.
namespace DisplayText {

bool IsValidUtf8(QByteArrayView bytes);
// Big5 bytes as text; bytes that are not Big5 become U+FFFD.
QString DecodeCp950(QByteArrayView bytes);
// Text as Big5; nothing when Big5 cannot hold one of its characters.
std::optional<QByteArray> EncodeCp950(const QString& text);
// Text as UTF-8; nothing when it holds a lone surrogate, which UTF-8 cannot carry.
std::optional<QByteArray> EncodeUtf8(const QString& text);

// True for the characters an East Asian terminal gives two columns.
bool IsWide(char32_t ch);
// Columns the text takes: 2 for a wide character, 0 for a combining mark, 1 otherwise.
int DisplayWidth(const QString& text);

// Lines up the tab-separated fields of a reply: each field before a tab is trimmed and padded
// with spaces to 20 columns; the text after the last tab is kept as it is. Once the aligned
// part reaches kMaxAlignedLength, the rest is kept as it is too.
inline constexpr qsizetype kMaxAlignedLength = 4096;
QString AlignColumns(const QString& text, int nColumns = 20);

// The locale's short time format without its seconds. CLDR's day period ("B", as in
// Traditional Chinese "Bh:mm") is not a Qt pattern: the locale's AM/PM text stands in for it.
QString ShortTimeFormat(const QLocale& locale);
// A moment as the locale writes it short: its date, a space, and its time without seconds.
QString ShortDateTime(const QDateTime& when, const QLocale& locale = QLocale());

} // namespace DisplayText
