#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

// Small pure helpers for the text of the FTP control connection.
namespace FtpText {

// Cuts `text` at every `separator`, trims each field and appends it to `fields`.
// Returns the number of fields cut (a text without a separator is one field).
int SplitFields(QByteArrayView text, char separator, QByteArrayList& fields);

// The number atoi() reads from the first three bytes: optional white space and sign, then
// decimal digits; 0 when there are none.
int LeadingCode(QByteArrayView text);

// atoi()/atoll() over a whole field.
qint64 ParseDecimal(QByteArrayView text);

// The path of a 257 reply: the text between its first '"' and the next lone '"', with each
// doubled '"' inside read as one (RFC 959, appendix II). Without a closing quote, the rest of
// the text. False when the text holds no quote.
//   257 "/pub/data" is current        /pub/data
//   257 "/q""z" is current            /q"z
bool QuotedPath(QByteArrayView reply, QByteArray& path);

// Whether a FEAT reply names the feature on one of its lines (RFC 2389):
//   211-Features:
//    MLST type*;size*;modify*;
//    UTF8
//   211 End
bool HasFeature(QByteArrayView reply, QByteArrayView feature);

// True when the line may be sent: it holds no CR, LF or NUL that would end it early or
// smuggle a second command onto the wire.
bool IsSendableCommand(QByteArrayView line);

// The command as it may be shown: trimmed, with passwords replaced by '*'.
QByteArray MaskCommand(QByteArrayView command);

} // namespace FtpText
