// Listing lines as real servers write them, each beside the entry it must give.
#include "ftp/FtpFileInfo.h"
#include "ftp/ListParser.h"

#include <QDateTime>
#include <QTest>

namespace {

// Converts a local wall-clock date and time to seconds since the epoch, so LIST rows state their
// expected times in local time, as the parser is expected to read them; hour and minute default to
// 0, so year-form rows expect midnight.
qint64 Local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min)).toSecsSinceEpoch();
}

// Mid-June 2026, noon local time.
const qint64 kNow = Local(2026, 6, 15, 12, 0);

} // namespace

// Data-driven tests: QtTest runs each `_data` slot first and then runs its paired slot once per
// row, with QFETCH and QTEST reading that row's columns.
class TestListParser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void controlCharactersNeverCrash();
    void mlsd_data();
    void mlsd();
};

// Each row is a raw LIST line beside the folder flag, size, name and modification time it must
// give; time-form rows are read relative to kNow, mid-June 2026.
void TestListParser::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("time");

    // clang-format off
    QTest::newRow("vsftpd file, time form")
        << QByteArray("-rw-r--r--    1 1000     1000         1234 Jan 05 12:34 my file.txt")
        << false << qint64(1234) << QByteArray("my file.txt") << Local(2026, 1, 5, 12, 34);
    // Year form: the year sits where the time would be, after two spaces, and the expected time is
    // that day at midnight.
    QTest::newRow("vsftpd folder, year form")
        << QByteArray("drwxr-xr-x    2 ftp      ftp          4096 Mar 17  2021 pub")
        << true << qint64(4096) << QByteArray("pub") << Local(2021, 3, 17);
    // Everything after the date field is the name byte for byte, so the run of two spaces inside
    // it survives.
    QTest::newRow("inner run of spaces kept")
        << QByteArray("-rw-r--r--   1 owner group  1234 Jan 5 12:34 two  spaces.txt")
        << false << qint64(1234) << QByteArray("two  spaces.txt") << Local(2026, 1, 5, 12, 34);
    // Only one space ends the date field: "2020   leading" leaves the two further spaces at the
    // front of the name.
    QTest::newRow("leading spaces kept")
        << QByteArray("-rw-r--r-- 1 o g 1 Jan 1 2020   leading")
        << false << qint64(1) << QByteArray("  leading") << Local(2020, 1, 1);
    // A trailing space is part of the name and is not trimmed.
    QTest::newRow("trailing space kept")
        << QByteArray("-rw-r--r-- 1 o g 3 Jan 1 2020 end ")
        << false << qint64(3) << QByteArray("end ") << Local(2020, 1, 1);
    // The leading 'l' makes a link, which is not a folder; the name stops before " -> ", and the
    // size is the link's own 7 bytes.
    QTest::newRow("link is no folder, named without target")
        << QByteArray("lrwxrwxrwx   1 root     root            7 Feb 28 08:00 docs -> /srv/docs")
        << false << qint64(7) << QByteArray("docs") << Local(2026, 2, 28, 8, 0);
    // Time form carries no year, so the year that puts the date nearest kNow is chosen: Dec 1 2026
    // is about 5.5 months ahead, while Dec 1 2025 would be about 6.5 months back, so 2026 wins.
    QTest::newRow("pyftpdlib, time form months ahead is this year")
        << QByteArray("-rw-r--r--   1 user     group      123456 Dec 01 09:05 report.pdf")
        << false << qint64(123456) << QByteArray("report.pdf") << Local(2026, 12, 1, 9, 5);
    // Dec 20 2026 would be about 6.2 months ahead, while Dec 20 2025 is about 5.8 months back, so
    // the previous year is expected.
    QTest::newRow("time form nearer last year")
        << QByteArray("-rw-r--r--   1 user     group      1 Dec 20 09:05 old.pdf")
        << false << qint64(1) << QByteArray("old.pdf") << Local(2025, 12, 20, 9, 5);
    // A date less than a day after kNow is not pushed back a year.
    QTest::newRow("within a day ahead stays this year")
        << QByteArray("-rw-r--r--    1 0        0              42 Jun 16 11:00 soon")
        << false << qint64(42) << QByteArray("soon") << Local(2026, 6, 16, 11, 0);
    // Two days ahead is still nearest in the current year.
    QTest::newRow("days ahead stays this year")
        << QByteArray("-rw-r--r--    1 0        0              42 Jun 17 11:00 later")
        << false << qint64(42) << QByteArray("later") << Local(2026, 6, 17, 11, 0);
    // Feb 29 with no year: neither 2026 nor the years beside it have that day, so no time can be
    // built and 0 is expected.
    QTest::newRow("leap day, time form, no leap year near")
        << QByteArray("-rw-r--r--    1 0        0              42 Feb 29 11:00 leap")
        << false << qint64(42) << QByteArray("leap") << qint64(0);
    // 5368709120 is 5 GiB, beyond 32 bits, so the size must be read into a 64-bit value.
    QTest::newRow("proftpd, size over 4 GiB")
        << QByteArray("-rw-r--r--   1 ftp      ftp      5368709120 Jun 14 23:59 big.iso")
        << false << qint64(5368709120LL) << QByteArray("big.iso") << Local(2026, 6, 14, 23, 59);
    // Month names match regardless of case.
    QTest::newRow("month in capitals")
        << QByteArray("-rw-r--r-- 1 o g 5 JAN 2 2019 caps")
        << false << qint64(5) << QByteArray("caps") << Local(2019, 1, 2);
    QTest::newRow("month in lower case")
        << QByteArray("-rw-r--r-- 1 o g 5 sep 30 2019 lower")
        << false << qint64(5) << QByteArray("lower") << Local(2019, 9, 30);
    // A date before 1970 gives negative seconds rather than being clamped to 0.
    QTest::newRow("1969")
        << QByteArray("-rw-r--r-- 1 o g 5 Dec 31 1969 old")
        << false << qint64(5) << QByteArray("old") << Local(1969, 12, 31);
    // 2037 lies just inside the range of a signed 32-bit seconds count.
    QTest::newRow("2037")
        << QByteArray("-rw-r--r-- 1 o g 5 Jan 1 2037 new")
        << false << qint64(5) << QByteArray("new") << Local(2037, 1, 1);
    // 2100 lies beyond that 32-bit range, so the time must be held in 64 bits.
    QTest::newRow("2100")
        << QByteArray("-rw-r--r-- 1 o g 5 Mar 1 2100 far")
        << false << qint64(5) << QByteArray("far") << Local(2100, 3, 1);
    // A bad date field zeroes only the time; the size and the name are still taken.
    QTest::newRow("unknown month gives 0")
        << QByteArray("-rw-r--r-- 1 o g 10 Foo 12 12:00 x")
        << false << qint64(10) << QByteArray("x") << qint64(0);
    // Feb 30 never exists, so the time is 0.
    QTest::newRow("impossible day gives 0")
        << QByteArray("-rw-r--r-- 1 o g 10 Feb 30 2020 x")
        << false << qint64(10) << QByteArray("x") << qint64(0);
    // Hour 25 is rejected, so the time is 0.
    QTest::newRow("bad time gives 0")
        << QByteArray("-rw-r--r-- 1 o g 10 Feb 3 25:00 x")
        << false << qint64(10) << QByteArray("x") << qint64(0);
    // Feb 29 with an explicit leap year is valid.
    QTest::newRow("leap day, year form")
        << QByteArray("-rw-r--r-- 1 o g 1 Feb 29 2024 leap")
        << false << qint64(1) << QByteArray("leap") << Local(2024, 2, 29);
    // UTF-8 names pass through as raw bytes.
    QTest::newRow("utf-8 name")
        << QByteArray("-rw-r--r-- 1 o g 3 Jan 1 2020 中文 檔案.txt")
        << false << qint64(3) << QByteArray("中文 檔案.txt") << Local(2020, 1, 1);
    // Name bytes that are not UTF-8 pass unchanged, and the leading 'd' alone makes this a folder.
    QTest::newRow("big5 name bytes")
        << QByteArray("drwxr-xr-x 1 o g 0 Jan 1 2020 \xa4\xa4\xa4\xe5")
        << true << qint64(0) << QByteArray("\xa4\xa4\xa4\xe5") << Local(2020, 1, 1);
    // A tab inside the name is kept and does not split fields.
    QTest::newRow("tab inside name")
        << QByteArray("-rw-r--r-- 1 o g 3 Jan 1 2020 a\tb")
        << false << qint64(3) << QByteArray("a\tb") << Local(2020, 1, 1);
    // A 600-byte name comes back whole.
    QTest::newRow("long name never cut")
        << QByteArray("-rw-r--r-- 1 o g 3 Jan 1 2020 ") + QByteArray(600, 'n')
        << false << qint64(3) << QByteArray(600, 'n') << Local(2020, 1, 1);
    // With all eight fields but no name, the whole line becomes the name, while the folder flag,
    // size and time are still read from the fields.
    QTest::newRow("eight fields, no name: whole line")
        << QByteArray("drwx 1 o g 0 Jan 5 12:34")
        << true << qint64(0) << QByteArray("drwx 1 o g 0 Jan 5 12:34") << Local(2026, 1, 5, 12, 34);
    // Too few fields: the whole line is the name and every other value is 0, yet the call still
    // returns true.
    QTest::newRow("few fields: whole line")
        << QByteArray("garbage line") << false << qint64(0) << QByteArray("garbage line")
        << qint64(0);
    // A lone "d" is enough for the folder flag.
    QTest::newRow("d alone") << QByteArray("d") << true << qint64(0) << QByteArray("d") << qint64(0);
    // An empty line gives an empty record and still counts as parsed.
    QTest::newRow("empty") << QByteArray() << false << qint64(0) << QByteArray() << qint64(0);
    // Only the leading digits of the size field count: "12ab" gives 12.
    QTest::newRow("size not numeric")
        << QByteArray("-rw-r--r-- 1 o g 12ab Jan 1 2020 f")
        << false << qint64(12) << QByteArray("f") << Local(2020, 1, 1);
    // A DOS-style listing is not recognised: "<DIR>" does not make a folder, and the whole line
    // becomes the name.
    QTest::newRow("ms-dos style is not parsed as unix")
        << QByteArray("12-05-25  10:32AM       <DIR>          pub")
        << false << qint64(0) << QByteArray("12-05-25  10:32AM       <DIR>          pub") << qint64(0);
    // clang-format on
}

void TestListParser::parse()
{
    QFETCH(QByteArray, line);
    FtpFileInfo info;
    // Setting 99 in all three times catches any path that leaves them untouched, including rows
    // whose expected time is 0.
    info.m_ctime = info.m_mtime = info.m_atime = 99; // must be overwritten
    // ParseListLine returns true for every row, malformed ones included.
    QVERIFY(ListParser::ParseListLine(line, info, kNow));
    QTEST(info.IsDirectory(), "folder");
    // The attribute carries no bits other than the directory flag.
    QVERIFY(info.m_attribute == 0 || info.m_attribute == FtpFileInfo::kDirectory);
    QTEST(info.m_size, "size");
    QTEST(info.m_szFullName, "name");
    QTEST(info.m_mtime, "time");
    // ctime and atime both follow mtime, so LIST yields a single time.
    QCOMPARE(info.m_ctime, info.m_mtime);
    QCOMPARE(info.m_atime, info.m_mtime);
}

// CR, LF, TAB and NUL at every position of real lines: a record always comes back, and its
// name is never longer than the line.
void TestListParser::controlCharactersNeverCrash()
{
    // Real lines covering the time form, the year form, a link and a pre-1970 date.
    const QList<QByteArray> lines = {
        "-rw-r--r--    1 1000     1000         1234 Jan 05 12:34 my file.txt",
        "drwxr-xr-x    2 ftp      ftp          4096 Mar 17  2021 pub",
        "lrwxrwxrwx   1 root     root            7 Feb 28 08:00 docs -> /srv/docs",
        "-rw-r--r-- 1 o g 5 Dec 31 1969 old",
    };
    const char inserts[] = {'\r', '\n', '\t', '\0'};
    for (const QByteArray& line : lines) {
        // `pos` runs up to and including `line.size()`, so the inserted byte also lands after the
        // last character.
        for (qsizetype pos = 0; pos <= line.size(); ++pos) {
            for (char c : inserts) {
                // Each insertion starts again from the unmodified line.
                QByteArray mutated = line;
                mutated.insert(pos, c);
                FtpFileInfo info;
                QVERIFY(ListParser::ParseListLine(mutated, info, kNow));
                // The name may be at most the whole mutated line, never more.
                QVERIFY(info.m_szFullName.size() <= mutated.size());
                QVERIFY(info.m_attribute == 0 || info.m_attribute == FtpFileInfo::kDirectory);
            }
        }
    }
}

// Adds an "entry" column because, unlike LIST, an MLSD line can be rejected outright.
void TestListParser::mlsd_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("entry");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<qint64>("time");

    // MLSD modify facts are read as UTC, not local time.
    const qint64 jan5 = QDateTime(QDate(2026, 1, 5), QTime(12, 34), Qt::UTC).toSecsSinceEpoch();
    // clang-format off
    QTest::newRow("pyftpdlib file")
        << QByteArray("type=file;size=1234;modify=20260105123400;unix.mode=0644; my file.txt")
        << true << false << qint64(1234) << QByteArray("my file.txt") << jan5;
    // Fact names and the "dir" value match regardless of case, and ".250" after the seconds is
    // dropped.
    QTest::newRow("folder, facts in capitals, fraction of a second")
        << QByteArray("Type=DIR;Modify=20260105123400.250; pub")
        << true << true << qint64(0) << QByteArray("pub") << jan5;
    // The facts end at the first "; ": the name is everything after that single space, so " a;b=c"
    // keeps one leading space and its semicolons. With no modify fact, the time is 0.
    QTest::newRow("name with leading space and semicolons")
        << QByteArray("type=file;size=1;  a;b=c")
        << true << false << qint64(1) << QByteArray(" a;b=c") << qint64(0);
    QTest::newRow("size over 4 GiB")
        << QByteArray("type=file;size=5368709120; big.iso")
        << true << false << qint64(5368709120LL) << QByteArray("big.iso") << qint64(0);
    // A link type, even one naming its target, is not a folder.
    QTest::newRow("link is no folder")
        << QByteArray("type=OS.unix=slink:/srv/docs;size=9; docs")
        << true << false << qint64(9) << QByteArray("docs") << qint64(0);
    // Name bytes that are not UTF-8, a backslash among them, come back unchanged.
    QTest::newRow("big5 name bytes")
        << QByteArray("type=dir; \xa5\\\xa4\xa4")
        << true << true << qint64(0) << QByteArray("\xa5\\\xa4\xa4") << qint64(0);
    // 1969-12-31 23:59:00 UTC is one minute before the epoch, so the time is -60.
    QTest::newRow("1969")
        << QByteArray("type=file;modify=19691231235900; old")
        << true << false << qint64(0) << QByteArray("old") << qint64(-60);
    // An impossible date zeroes the time but still yields an entry.
    QTest::newRow("bad date gives 0")
        << QByteArray("type=file;modify=20260230120000; x")
        << true << false << qint64(0) << QByteArray("x") << qint64(0);
    // With no facts, the leading space alone separates the name.
    QTest::newRow("no facts")
        << QByteArray(" bare") << true << false << qint64(0) << QByteArray("bare") << qint64(0);
    // The listed folder itself (cdir) and its parent (pdir) are skipped, so the call returns
    // false.
    QTest::newRow("listed folder itself")
        << QByteArray("type=cdir;modify=20260105123400; /pub")
        << false << false << qint64(0) << QByteArray() << qint64(0);
    QTest::newRow("parent")
        << QByteArray("type=pdir; ..") << false << false << qint64(0) << QByteArray() << qint64(0);
    // Facts without a name give no entry.
    QTest::newRow("no name")
        << QByteArray("type=file;size=1;") << false << false << qint64(0) << QByteArray() << qint64(0);
    QTest::newRow("empty") << QByteArray() << false << false << qint64(0) << QByteArray() << qint64(0);
    // clang-format on
}

void TestListParser::mlsd()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, entry);
    FtpFileInfo info;
    QCOMPARE(ListParser::ParseMlsdLine(line, info), entry);
    // A rejected line leaves nothing further to check.
    if (!entry)
        return;
    QTEST(info.IsDirectory(), "folder");
    QTEST(info.m_size, "size");
    QTEST(info.m_szFullName, "name");
    QTEST(info.m_mtime, "time");
    QCOMPARE(info.m_ctime, info.m_mtime);
}

// Runs without a QApplication, since nothing here needs a GUI.
QTEST_APPLESS_MAIN(TestListParser)
#include "tst_listparser.moc"
