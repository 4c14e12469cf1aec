/*
 * Converts between the server's bytes and on-screen text and measures text in terminal columns.
 * Big5 goes through iconv both ways via Convert, which puts a replacement in place of each
 * unconvertible unit and can report that it did; decoding keeps the U+FFFD marks, while
 * EncodeCp950 treats any replacement as a refusal. IsWide and DisplayWidth give the column counts
 * AlignColumns pads with, and the date helpers strip seconds from the locale's short time format.
 */
#include "console/DisplayText.h"

#include <QList>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <iconv.h>

namespace {

// Runs iconv over the whole input; an unconvertible or invalid sequence is skipped one unit
// at a time and `replacement` written in its place, and *pReplaced set when given.
QByteArray Convert(const char* to, const char* from, QByteArrayView input, int nUnit,
                   QByteArrayView replacement, bool* pReplaced = nullptr)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1))
        return {};
    QByteArray output;
    char buffer[1024];
    char* in = const_cast<char*>(input.data());
    size_t inLeft = size_t(input.size());
    while (inLeft > 0) {
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        output.append(buffer, qsizetype(sizeof buffer - outLeft));
        if (rc != size_t(-1))
            continue;
        // E2BIG only means the 1024-byte buffer is full: after draining it, the loop resumes where
        // in now points.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a cut sequence at the end): replace one unit and go on.
        output.append(replacement);
        if (pReplaced)
            *pReplaced = true;
        // nUnit is one input unit, 1 byte for CP950 and 4 for UTF-32LE: a code point Big5 lacks
        // skips its 4 bytes for one "?", while a bad CP950 lead byte skips only itself. qMin keeps
        // a cut final sequence from skipping past the end.
        const size_t skip = qMin(size_t(nUnit), inLeft);
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    char* out = buffer;
    size_t outLeft = sizeof buffer;
    iconv(cd, nullptr, nullptr, &out, &outLeft);
    output.append(buffer, qsizetype(sizeof buffer - outLeft));
    iconv_close(cd);
    return output;
}

struct Range
{
    char32_t first, last;
};

// East Asian Wide and Fullwidth blocks.
constexpr Range kWide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Only ASCII white space: a full-width space belongs to the field.
QString TrimAscii(const QString& text)
{
    // Tab, LF, VT, FF, CR and space; QString::trimmed would also drop U+3000.
    auto isSpace = [](QChar ch) {
        return ch == QLatin1Char(' ') || (ch.unicode() >= 0x09 && ch.unicode() <= 0x0D);
    };
    qsizetype first = 0, last = text.size();
    while (first < last && isSpace(text.at(first)))
        ++first;
    while (last > first && isSpace(text.at(last - 1)))
        --last;
    return text.mid(first, last - first);
}

} // namespace

namespace DisplayText {

bool IsValidUtf8(QByteArrayView bytes)
{
    // Checked in place: every listing line comes through here, most of them never shown.
    return bytes.isValidUtf8();
}

QString DecodeCp950(QByteArrayView bytes)
{
    // The output is UTF-8 read back by fromUtf8, so the replacement is U+FFFD's UTF-8 bytes, one
    // per rejected byte.
    const QByteArray utf8 = Convert("UTF-8", "CP950", bytes, 1, "\xEF\xBF\xBD");
    return QString::fromUtf8(utf8);
}

std::optional<QByteArray> EncodeCp950(const QString& text)
{
    // UTF-32LE built by hand, low byte first: U+4E2D becomes 2D 4E 00 00, exactly the 4-byte unit
    // Convert skips.
    QByteArray ucs4;
    const QList<uint> codePoints = text.toUcs4();
    ucs4.reserve(codePoints.size() * 4);
    for (uint code : codePoints) {
        for (int shift = 0; shift < 32; shift += 8)
            ucs4.append(char((code >> shift) & 0xFF));
    }
    bool bReplaced = false;
    // "?" is never returned: any replacement turns the whole text into nothing, so a name is not
    // sent altered.
    QByteArray bytes = Convert("CP950", "UTF-32LE", ucs4, 4, "?", &bReplaced);
    if (bReplaced)
        return std::nullopt;
    return bytes;
}

std::optional<QByteArray> EncodeUtf8(const QString& text)
{
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    QByteArray bytes = encoder.encode(text);
    if (encoder.hasError())
        return std::nullopt;
    return bytes;
}

bool IsWide(char32_t ch)
{
    // Stops at the first range starting above ch: 0x303F passes {0x2E80, 0x303E}, meets {0x3041,
    // ...} and is narrow, while 0x3000 lies inside the first and is wide.
    for (const Range& range : kWide) {
        if (ch < range.first)
            return false;
        if (ch <= range.last)
            return true;
    }
    return false;
}

int DisplayWidth(const QString& text)
{
    int nWidth = 0;
    const QList<uint> codePoints = text.toUcs4();
    for (uint code : codePoints) {
        const char32_t ch = char32_t(code);
        const QChar::Category category = QChar::category(ch);
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing)
            continue;
        nWidth += IsWide(ch) ? 2 : 1;
    }
    return nWidth;
}

QString AlignColumns(const QString& text, int nColumns)
{
    QString output;
    qsizetype start = 0;
    qsizetype tab;
    // Padding stops at a length no line on screen needs, so that a flood of tabs costs no more
    // than its own length.
    while (output.size() < kMaxAlignedLength &&
           (tab = text.indexOf(QLatin1Char('\t'), start)) >= 0) {
        const QString field = TrimAscii(text.sliced(start, tab - start));
        output += field;
        const int nWidth = DisplayWidth(field);
        // The tab itself is dropped. With 20 columns, "中文" is 4 wide and gets 16 spaces; a field
        // wider than nColumns is neither padded nor cut.
        if (nWidth < nColumns)
            output += QString(nColumns - nWidth, QLatin1Char(' '));
        start = tab + 1;
    }
    return output + text.sliced(start);
}

QString ShortTimeFormat(const QLocale& locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // Drops a run of s and at most one character before it unless that is an hour, minute, AM/PM
    // letter or space: "HH:mm:ss" becomes "HH:mm".
    static const QRegularExpression seconds(QStringLiteral("[^hHmAapP ]?s+"));
    format.remove(seconds);
    static const QRegularExpression period(QStringLiteral("B+"));
    // "Bh:mm" becomes "APh:mm"; trimmed removes spaces left at either end.
    format.replace(period, QStringLiteral("AP"));
    return format.trimmed();
}

QString ShortDateTime(const QDateTime& when, const QLocale& locale)
{
    return locale.toString(when.date(), locale.dateFormat(QLocale::ShortFormat)) +
           QLatin1Char(' ') + locale.toString(when.time(), ShortTimeFormat(locale));
}

} // namespace DisplayText
