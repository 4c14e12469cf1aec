/*
 * Turns UNIX ls -l and MLSD listing lines into FtpFileInfo records. ParseListLine cuts the fixed
 * fields and hands the date fields to ParseListDate. That function picks the year for a time-form
 * date and converts local wall-clock time through a one-hour cache. ParseMlsdLine reads the facts
 * and takes modify as UTC. Both caches are thread_local, so each thread keeps its own.
 */
#include "ftp/ListParser.h"

#include "ftp/FtpFileInfo.h"
#include "ftp/FtpText.h"

#include <QDate>

#include <ctime>

namespace {

int MonthNumber(QByteArrayView name)
{
    static constexpr char kMonths[] = "janfebmaraprmayjunjulaugsepoctnovdec";
    if (name.size() != 3)
        return 0;
    char lower[3];
    for (int i = 0; i < 3; ++i)
        lower[i] = static_cast<char>(name.at(i) | 0x20);
    for (int m = 0; m < 12; ++m) {
        if (lower[0] == kMonths[m * 3] && lower[1] == kMonths[m * 3 + 1] &&
            lower[2] == kMonths[m * 3 + 2])
            return m + 1;
    }
    return 0;
}

// Digits only, at most maxDigits of them; -1 otherwise.
int SmallNumber(QByteArrayView text, int maxDigits)
{
    // For example, "05" with two allowed digits gives 5, "123" with two gives -1, and an empty
    // text gives -1.
    if (text.isEmpty() || text.size() > maxDigits)
        return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Local wall-clock time to seconds since 1970, the platform deciding on daylight saving time.
// Listings repeat the same hours many times over, so the last hour's conversion is kept.
qint64 LocalToEpoch(int year, int month, int day, int hour, int minute)
{
    thread_local qint64 cachedKey = -1;
    thread_local qint64 cachedHour = 0;
    // Packs date and hour into one number: month stays below 16, and day and hour below 32, so
    // distinct hours never share a key.
    const qint64 key = ((qint64(year) * 16 + month) * 32 + day) * 32 + hour;
    if (key != cachedKey) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        // A value of -1 lets mktime work out whether daylight saving time applies on that local
        // date.
        tm.tm_isdst = -1;
        cachedHour = static_cast<qint64>(std::mktime(&tm));
        cachedKey = key;
    }
    // The minute is added after the conversion, so all minutes of one hour reuse a single mktime
    // call.
    return cachedHour + minute * 60;
}

QDate LocalDate(qint64 now)
{
    thread_local qint64 cachedNow = std::numeric_limits<qint64>::min();
    thread_local QDate cachedDate;
    if (now != cachedNow) {
        const std::time_t t = static_cast<std::time_t>(now);
        std::tm tm{};
        localtime_r(&t, &tm);
        cachedDate = QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
        cachedNow = now;
    }
    return cachedDate;
}

// "YYYYMMDDHHMMSS", maybe with a fraction, as UTC seconds since 1970; 0 when it does not parse.
qint64 ParseMlsdTime(QByteArrayView text)
{
    if (text.size() < 14)
        return 0;
    const int year = SmallNumber(text.first(4), 4);
    const int month = SmallNumber(text.sliced(4, 2), 2);
    const int day = SmallNumber(text.sliced(6, 2), 2);
    const int hour = SmallNumber(text.sliced(8, 2), 2);
    const int minute = SmallNumber(text.sliced(10, 2), 2);
    const int second = SmallNumber(text.sliced(12, 2), 2);
    // Only the first 14 bytes are read, so a fraction is ignored. Second 60 is accepted, and a bad
    // month or day fails QDate::isValid.
    if (year < 0 || !QDate::isValid(year, month, day) || hour < 0 || hour > 23 || minute < 0 ||
        minute > 59 || second < 0 || second > 60)
        return 0;
    constexpr qint64 kEpochJulianDay = 2440588;
    // Days since 1 January 1970 come from Julian day numbers. For 20260105123400, the days to 5
    // January 2026 are followed by 12:34:00, which is 45240 seconds.
    const qint64 days = QDate(year, month, day).toJulianDay() - kEpochJulianDay;
    return days * 86400 + hour * 3600 + minute * 60 + second;
}

} // namespace

namespace ListParser {

qint64 ParseListDate(QByteArrayView monthText, QByteArrayView dayText, QByteArrayView timeOrYear,
                     qint64 now)
{
    const int month = MonthNumber(monthText);
    const int day = SmallNumber(dayText, 2);
    if (month == 0 || day < 1)
        return 0;

    const qsizetype colon = timeOrYear.indexOf(':');
    if (colon < 0) {
        const int year = SmallNumber(timeOrYear, 4);
        // The year form needs exactly four digits and a real date, and is taken at local midnight.
        if (year < 0 || timeOrYear.size() != 4 || !QDate::isValid(year, month, day))
            return 0;
        return LocalToEpoch(year, month, day, 0, 0);
    }

    const int hour = SmallNumber(timeOrYear.first(colon), 2);
    const int minute = SmallNumber(timeOrYear.sliced(colon + 1), 2);
    // The size check demands exactly two minute digits after the colon; the hour may have one or
    // two.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || timeOrYear.size() - colon != 3)
        return 0;
    // `ls` writes dates within six months of its clock this way, some servers future ones
    // too: the year is the one that puts the date nearest to now.
    const QDate today = LocalDate(now);
    int bestYear = 0;
    qint64 bestDistance = std::numeric_limits<qint64>::max();
    // Tries last, this and next year, and the strict < keeps the earlier year on a tie. With today
    // at 10 January 2026, "Dec 20" lies 21 days back in 2025 against 344 ahead in 2026, so 2025
    // wins. A Feb 29 with no leap year among the three leaves bestYear 0, and the result is 0.
    for (int year = today.year() - 1; year <= today.year() + 1; ++year) {
        if (!QDate::isValid(year, month, day)) // Feb 29
            continue;
        const qint64 distance = qAbs(today.daysTo(QDate(year, month, day)));
        if (distance < bestDistance) {
            bestYear = year;
            bestDistance = distance;
        }
    }
    return bestYear ? LocalToEpoch(bestYear, month, day, hour, minute) : 0;
}

bool ParseListLine(QByteArrayView line, FtpFileInfo& info, qint64 now)
{
    QByteArrayView fields[8];
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = line.size();
    while (count < 8) {
        // Fields are cut at spaces only, so a tab stays inside a field.
        while (i < n && line.at(i) == ' ')
            ++i;
        if (i == n)
            break;
        const qsizetype start = i;
        while (i < n && line.at(i) != ' ')
            ++i;
        fields[count++] = line.sliced(start, i - start);
    }

    // Only a leading 'd' marks a folder, so a link ('l') is never one. The size comes from the
    // fifth field, and the date needs all eight fields.
    info.m_attribute = (count > 0 && fields[0].front() == 'd') ? FtpFileInfo::kDirectory : 0;
    info.m_size = count > 4 ? FtpText::ParseDecimal(fields[4]) : 0;
    const qint64 t = count == 8 ? ParseListDate(fields[5], fields[6], fields[7], now) : 0;
    info.m_ctime = info.m_mtime = info.m_atime = t;

    // After the eighth field, i stands on the space that ends it (or at the end of the line).
    QByteArrayView name = (count == 8 && i < n) ? line.sliced(i + 1) : line;
    // A link is named without its target, so that it is acted on as itself.
    if (count == 8 && fields[0].front() == 'l') {
        const qsizetype arrow = name.indexOf(" -> ");
        // Requiring arrow > 0 keeps a name that itself begins with " -> " whole.
        if (arrow > 0)
            name = name.first(arrow);
    }
    info.m_szFullName = name.toByteArray();
    // Returns true for every line. A line with fewer than eight fields is named by the whole line.
    return true;
}

bool ParseMlsdLine(QByteArrayView line, FtpFileInfo& info)
{
    const qsizetype space = line.indexOf(' ');
    if (space < 0 || space + 1 >= line.size())
        return false;
    // Resetting first keeps a previous entry's values out of this one, so any fact the line omits
    // stays 0.
    info = FtpFileInfo();
    QByteArrayView facts = line.first(space);
    // Each pass takes one fact up to the next ';'. A trailing ';' leaves an empty remainder, which
    // ends the loop.
    while (!facts.isEmpty()) {
        const qsizetype semicolon = facts.indexOf(';');
        const QByteArrayView fact = semicolon < 0 ? facts : facts.first(semicolon);
        facts = semicolon < 0 ? QByteArrayView() : facts.sliced(semicolon + 1);
        const qsizetype equals = fact.indexOf('=');
        // A fact without '=', or with an empty key, is skipped.
        if (equals <= 0)
            continue;
        const QByteArrayView key = fact.first(equals);
        const QByteArrayView value = fact.sliced(equals + 1);
        if (key.compare("type", Qt::CaseInsensitive) == 0) {
            if (value.compare("cdir", Qt::CaseInsensitive) == 0 ||
                value.compare("pdir", Qt::CaseInsensitive) == 0)
                return false;
            // Any other type, such as file or OS.unix=slink:..., leaves the entry a non-folder.
            if (value.compare("dir", Qt::CaseInsensitive) == 0)
                info.m_attribute = FtpFileInfo::kDirectory;
        } else if (key.compare("size", Qt::CaseInsensitive) == 0) {
            info.m_size = FtpText::ParseDecimal(value);
        } else if (key.compare("modify", Qt::CaseInsensitive) == 0) {
            info.m_mtime = ParseMlsdTime(value);
        }
    }
    info.m_ctime = info.m_atime = info.m_mtime;
    // The name is every byte after the first space, so spaces inside it survive.
    info.m_szFullName = line.sliced(space + 1).toByteArray();
    return true;
}

} // namespace ListParser
