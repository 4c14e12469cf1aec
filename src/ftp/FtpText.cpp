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

bool StartsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    return text.size() >= prefix.size() &&
           text.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

// One '*' per character the user typed: UTF-8 sequences count once, other bytes each.
QByteArray Stars(QByteArrayView secret)
{
    qsizetype n = secret.size();
    if (QUtf8StringView(secret).isValidUtf8()) {
        n = 0;
        for (char c : secret)
            n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }
    return QByteArray(n, '*');
}

// Words cut at every single space; a missing word is empty.
QByteArrayView Word(const QList<QByteArrayView>& words, int i)
{
    return i < words.size() ? words.at(i) : QByteArrayView();
}

QList<QByteArrayView> SplitAtSpaces(QByteArrayView text)
{
    QList<QByteArrayView> words;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i) == ' ') {
            words.append(text.sliced(start, i - start));
            start = i + 1;
        }
    }
    return words;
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
        if (i + 1 >= reply.size() || reply.at(i + 1) != '"')
            break;
        path.append('"');
        ++i;
    }
    return true;
}

bool HasFeature(QByteArrayView reply, QByteArrayView feature)
{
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

    if (StartsWithNoCase(t, "PASS "))
        return "PASS " + Stars(Trimmed(t.sliced(5)));

    const bool pswd = StartsWithNoCase(t, "SITE PSWD ");
    const bool addUser = !pswd && StartsWithNoCase(t, "SITE ADDUSER");
    const bool setAttr = !pswd && !addUser && StartsWithNoCase(t, "SITE SETATTR");
    if (!pswd && !addUser && !setAttr)
        return t.toByteArray();

    const QList<QByteArrayView> words = SplitAtSpaces(t);
    if (pswd)
        return "SITE PSWD " + Stars(Word(words, 2)) + ' ' + Stars(Word(words, 3));
    if (addUser)
        return "SITE ADDUSER " + Word(words, 2).toByteArray() + ' ' + Stars(Word(words, 3));

    if (Trimmed(Word(words, 3)).compare("password", Qt::CaseInsensitive) == 0)
        return "SITE SETATTR " + Word(words, 2).toByteArray() + " password " +
               Stars(Word(words, 4));

    // Doubled spaces or tabs must not let a new password through in clear.
    const QList<QByteArrayView> tokens = Tokens(t);
    if (tokens.size() >= 4 && tokens.at(3).compare("password", Qt::CaseInsensitive) == 0) {
        const qsizetype valueStart = tokens.at(3).data() - t.data() + tokens.at(3).size();
        return "SITE SETATTR " + tokens.at(2).toByteArray() + " password " +
               Stars(Trimmed(t.sliced(valueStart)));
    }
    return t.toByteArray();
}

} // namespace FtpText
