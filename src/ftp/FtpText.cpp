/*
 * Byte-level helpers for FTP control text: field splitting, atoi-style number reading, parsing of
 * 257 paths and FEAT replies, command line checks and password masking for display. The private
 * Trimmed and Tokens helpers share one whitespace set, the one isspace() uses in the C locale.
 * MaskCommand builds on Tokens and Stars. Nothing keeps state, so the functions may be called in
 * any order.
 */
#include "ftp/FtpText.h"

#include <QUtf8StringView>

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

QByteArrayView Trimmed(QByteArrayView v)
{
    while (!v.isEmpty() && IsSpace(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && IsSpace(v.back()))
        v.chop(1);
    return v;
}

// One '*' per character the user typed: UTF-8 sequences count once, other bytes each.
QByteArray Stars(QByteArrayView secret)
{
    // Invalid UTF-8 falls back to one star per byte. Otherwise each byte that is not a
    // continuation byte (10xxxxxx) starts a character, so "é" as C3 A9 gives one star.
    qsizetype n = secret.size();
    if (QUtf8StringView(secret).isValidUtf8()) {
        n = 0;
        for (char c : secret)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return QByteArray(n, '*');
}

// Whitespace-separated tokens, for spotting a password attribute behind irregular spacing.
QList<QByteArrayView> Tokens(QByteArrayView text)
{
    QList<QByteArrayView> tokens;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text.at(i)))
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !IsSpace(text.at(i)))
            ++i;
        if (i > start)
            tokens.append(text.sliced(start, i - start));
    }
    return tokens;
}

} // namespace

namespace FtpText {

int SplitFields(QByteArrayView text, char separator, QByteArrayList& fields)
{
    int count = 0;
    qsizetype start = 0;
    // Running i up to text.size() inclusive closes the last field at the end. So "a,,b" gives
    // three fields, a trailing separator gives an empty last field, and an empty text gives one
    // empty field.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == separator) {
            fields.append(Trimmed(text.sliced(start, i - start)).toByteArray());
            ++count;
            start = i + 1;
        }
    }
    return count;
}

int LeadingCode(QByteArrayView text)
{
    // Only the first three bytes are read, so "230-Welcome" gives 230 and "2x0" gives 2.
    return static_cast<int>(ParseDecimal(text.first(qMin<qsizetype>(3, text.size()))));
}

qint64 ParseDecimal(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsSpace(text.at(i)))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-'))
        negative = text.at(i++) == '-';
    qint64 value = 0;
    constexpr qint64 kLimit = std::numeric_limits<qint64>::max() / 10 - 9;
    for (; i < text.size() && text.at(i) >= '0' && text.at(i) <= '9'; ++i) {
        // Checking before each digit keeps value * 10 + 9 within qint64. Past kLimit the result
        // saturates at the bound for the sign instead of wrapping.
        if (value > kLimit)
            return negative ? std::numeric_limits<qint64>::min()
                            : std::numeric_limits<qint64>::max();
        value = value * 10 + (text.at(i) - '0');
    }
    return negative ? -value : value;
}

bool QuotedPath(QByteArrayView reply, QByteArray& path)
{
    path.clear();
    const qsizetype open = reply.indexOf('"');
    if (open < 0)
        return false;
    for (qsizetype i = open + 1; i < reply.size(); ++i) {
        if (reply.at(i) != '"') {
            path.append(reply.at(i));
            continue;
        }
        // A quote followed by another quote is an escaped quote: one is kept and the second is
        // skipped. Any other quote ends the path.
        if (i + 1 >= reply.size() || reply.at(i + 1) != '"')
            break;
        path.append('"');
        ++i;
    }
    return true;
}

bool HasFeature(QByteArrayView reply, QByteArrayView feature)
{
    // Starting at the first line feed skips the reply's first line. Each later line matches when
    // its first token equals the feature, ignoring case, so a single-line reply never matches.
    qsizetype start = reply.indexOf('\n');
    while (start >= 0) {
        const qsizetype end = reply.indexOf('\n', start + 1);
        const QList<QByteArrayView> tokens =
            Tokens(reply.sliced(start + 1, (end < 0 ? reply.size() : end) - start - 1));
        if (!tokens.isEmpty() && tokens.first().compare(feature, Qt::CaseInsensitive) == 0)
            return true;
        start = end;
    }
    return false;
}

bool IsSendableCommand(QByteArrayView line)
{
    for (char c : line) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

QByteArray MaskCommand(QByteArrayView command)
{
    const QByteArrayView t = Trimmed(command);
    // Whitespace-separated, so that doubled spaces or tabs cannot let a secret through.
    const QList<QByteArrayView> tokens = Tokens(t);
    const auto is = [&](qsizetype i, QByteArrayView word) {
        return i < tokens.size() && tokens.at(i).compare(word, Qt::CaseInsensitive) == 0;
    };
    // Stars for everything after token i.
    const auto rest = [&](qsizetype i) {
        // The token is a view into t, so its end offset comes from pointer arithmetic. The trimmed
        // rest of the line is starred as one secret, with its inner spaces counted.
        const qsizetype end = tokens.at(i).data() - t.data() + tokens.at(i).size();
        return Stars(Trimmed(t.sliced(end)));
    };

    if (is(0, "PASS")) {
        const QByteArray stars = rest(0);
        return stars.isEmpty() ? QByteArray("PASS") : "PASS " + stars;
    }
    if (!is(0, "SITE"))
        return t.toByteArray();
    if (is(1, "PSWD"))
        return "SITE PSWD " + Stars(tokens.value(2)) + ' ' + Stars(tokens.value(3));
    // The server takes everything after the name as the password.
    if (is(1, "ADDUSER"))
        return "SITE ADDUSER " + tokens.value(2).toByteArray() + ' ' +
               (tokens.size() > 2 ? rest(2) : QByteArray());
    if (!is(1, "SETATTR"))
        return t.toByteArray();
    // Everything after the first "password" word is the new password, also where a name with
    // spaces put that word further along.
    for (qsizetype i = 3; i < tokens.size(); ++i) {
        if (!is(i, "password"))
            continue;
        QByteArray shown = "SITE SETATTR";
        for (qsizetype j = 2; j < i; ++j)
            shown += ' ' + tokens.at(j).toByteArray();
        return shown + " password " + rest(i);
    }
    return t.toByteArray();
}

} // namespace FtpText
