/*
 * Checks the text helpers the console uses to show server replies, along with CSessionCodec and
 * HostPort::Parse. Each `_data` slot fills a table of rows, and the slot of the same name fetches
 * each row and compares the result with QTEST. The helpers covered are column alignment, display
 * width, short date and time, decoding, encoding and host:port parsing. A codec keeps state: once
 * it decodes a line it treats as legacy, its Encode follows that encoding until Reset.
 */
#include "console/DisplayText.h"
#include "console/HostPort.h"
#include "console/SessionCodec.h"

#include <QTest>

// Big5 for 管理員 (administrator) and 位址 (address).
static const QByteArray kBig5Admin("\xBA\xDE\xB2\x7A\xAD\xFB");
static const QByteArray kBig5Address("\xA6\xEC\xA7\x7D");

class TestDisplayText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortDateTime_data();
    void shortDateTime();
    void alignColumns_data();
    void alignColumns();
    void alignColumnsBounded();
    void displayWidth_data();
    void displayWidth();
    void decode_data();
    void decode();
    void encodeFollowsSession();
    void hostPort_data();
    void hostPort();
};

void TestDisplayText::alignColumns_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("shown");

    const QString sp = QStringLiteral(" ");
    // A reply with no tab passes through unchanged, double spaces included, so only tab-split
    // lines are touched.
    QTest::newRow("no tab") << "200 OK  x"
                            << "200 OK  x";
    QTest::newRow("ascii fields") << "admin\t192.168.0.5\t10:32"
                                  << "admin" + sp.repeated(15) + "192.168.0.5" + sp.repeated(9) +
                                         "10:32";
    // Only the fields before a tab are trimmed: "  bob  " becomes "bob" plus 17 spaces, while the
    // last field keeps its spaces.
    QTest::newRow("fields are trimmed, the rest is not") << "  bob  \t  rest  "
                                                         << "bob" + sp.repeated(17) + "  rest  ";
    // A field already 20 wide gets no padding and no separator, so it runs straight into the next
    // field.
    QTest::newRow("exactly 20 runs into the next") << "12345678901234567890\tnext"
                                                   << "12345678901234567890next";
    QTest::newRow("longer than 20 is kept") << "123456789012345678901\tnext"
                                            << "123456789012345678901next";
    // Padding counts display columns, not characters: the 3 ideographs take 6 columns and get 14
    // spaces, and the 2 take 4 and get 16.
    QTest::newRow("wide characters count two")
        << QString::fromUtf8("管理員\t位址\tx")
        << QString::fromUtf8("管理員") + sp.repeated(14) + QString::fromUtf8("位址") +
               sp.repeated(16) + "x";
    QTest::newRow("ten wide characters fill 20") << QString::fromUtf8("一二三四五六七八九十\tx")
                                                 << QString::fromUtf8("一二三四五六七八九十x");
    // An empty field is still padded to the full 20.
    QTest::newRow("empty field") << "\tx" << sp.repeated(20) + "x";
    // A trailing tab leaves an empty last field, so "a" gets 19 spaces and nothing follows.
    QTest::newRow("trailing tab") << "a\t"
                                  << "a" + sp.repeated(19);
    // U+3000 is 2 columns and is not trimmed, so with "a" the field is 3 wide and gets 17 spaces.
    QTest::newRow("full-width space is text, not trimmed")
        << QString::fromUtf8("\u3000a\tb") << QString::fromUtf8("\u3000a") + sp.repeated(17) + "b";
}

// A reply line of nothing but tabs: the aligned line is no longer than the line itself plus
// the length up to which fields are padded.
void TestDisplayText::alignColumnsBounded()
{
    // The line is "200 " followed by 65000 tabs, which makes 65000 empty fields.
    const QString tabs = QStringLiteral("200 ") + QString(65000, QLatin1Char('\t'));
    const QString shown = DisplayText::AlignColumns(tabs);
    // Padding each empty field to 20 would give about 1.3 million characters, so this holds only
    // if the total padding added is capped.
    QVERIFY(shown.size() <= tabs.size() + DisplayText::kMaxAlignedLength);
    // The first field is still trimmed to "200" and padded with 17 spaces, even when the padding
    // is capped.
    QVERIFY(shown.startsWith(QStringLiteral("200") + QString(17, QLatin1Char(' '))));
}

void TestDisplayText::alignColumns()
{
    QFETCH(QString, reply);
    QTEST(DisplayText::AlignColumns(reply), "shown");
}

void TestDisplayText::displayWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("ascii") << "admin" << 5;
    QTest::newRow("cjk") << QString::fromUtf8("管理員") << 6;
    QTest::newRow("mixed") << QString::fromUtf8("a位b") << 4;
    QTest::newRow("full-width letter") << QString::fromUtf8("Ａ") << 2;
    // Half-width katakana takes 1 column, while the full-width Latin letter above takes 2.
    QTest::newRow("half-width katakana") << QString::fromUtf8("ｱ") << 1;
    // A combining mark adds no width, so "e" followed by an acute accent counts as 1.
    QTest::newRow("combining accent") << QString::fromUtf8("e\u0301") << 1;
    // A character outside the Basic Multilingual Plane takes two UTF-16 units in QString, and as a
    // wide ideograph it counts as 2 columns.
    QTest::newRow("supplementary ideograph") << QString::fromUtf8("\U00020000") << 2;
}

void TestDisplayText::displayWidth()
{
    QFETCH(QString, text);
    QTEST(DisplayText::DisplayWidth(text), "width");
}

void TestDisplayText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("legacy");
    // Plain ASCII and valid UTF-8 decode as UTF-8 and leave the codec out of legacy mode.
    QTest::newRow("ascii") << QByteArray("226 done") << "226 done" << false;
    QTest::newRow("utf-8") << QByteArray("200 管理員") << QString::fromUtf8("200 管理員") << false;
    // Bytes that are not valid UTF-8 are read as Big5 and switch the codec to legacy.
    QTest::newRow("big5") << QByteArray("200-") + kBig5Admin + '\t' + kBig5Address
                          << QString::fromUtf8("200-管理員\t位址") << true;
    // A lone Big5 lead byte at the end of the input becomes U+FFFD rather than being dropped.
    QTest::newRow("cut big5 lead byte")
        << QByteArray("x\xA6") << QString::fromUtf8("x\uFFFD") << true;
    // Byte strings that only look like UTF-8 are read as Big5.
    QTest::newRow("overlong slash")
        << QByteArray("\xC0\xAF") << DisplayText::DecodeCp950("\xC0\xAF") << true;
    // The expected text comes from DecodeCp950 itself, so the row checks which decoder is chosen,
    // not what it outputs.
    QTest::newRow("encoded surrogate")
        << QByteArray("\xED\xA0\x80") << DisplayText::DecodeCp950("\xED\xA0\x80") << true;
}

void TestDisplayText::decode()
{
    QFETCH(QByteArray, bytes);
    // Each row gets a fresh codec, so the legacy state from one row cannot leak into the next.
    CSessionCodec codec;
    QTEST(codec.Decode(bytes), "text");
    QTEST(codec.IsLegacy(), "legacy");
}

void TestDisplayText::encodeFollowsSession()
{
    CSessionCodec codec;
    const QString name = QString::fromUtf8("管理員");
    // A fresh codec encodes as UTF-8.
    QCOMPARE(codec.Encode(name), name.toUtf8());
    // Decoding Big5 bytes switches the codec, and from then on Encode produces Big5.
    codec.Decode(kBig5Address);
    QCOMPARE(codec.Encode(name), kBig5Admin);
    // A character Big5 cannot represent makes the whole Encode return nullopt instead of lossy
    // bytes.
    QCOMPARE(codec.Encode(QString::fromUtf8("a😀b")), std::nullopt);
    QCOMPARE(codec.Encode(QString::fromUtf8("aöb")), std::nullopt);
    // An empty string encodes to an empty array, not to nullopt.
    QCOMPARE(codec.Encode(QString()), QByteArray());
    // Reset returns the codec to UTF-8.
    codec.Reset();
    QCOMPARE(codec.Encode(name), name.toUtf8());
}

void TestDisplayText::hostPort_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    // When the field gives no usable port, the port is 21.
    QTest::newRow("name") << "ftp.example.com"
                          << "ftp.example.com" << 21;
    QTest::newRow("name and port") << "ftp.example.com:2121"
                                   << "ftp.example.com" << 2121;
    QTest::newRow("ipv4 and port") << "127.0.0.1:65535"
                                   << "127.0.0.1" << 65535;
    // A bare IPv6 address is not split at its colons.
    QTest::newRow("bare ipv6") << "::1"
                               << "::1" << 21;
    QTest::newRow("bracketed ipv6") << "[::1]"
                                    << "::1" << 21;
    QTest::newRow("bracketed ipv6 and port") << "[fe80::1]:2121"
                                             << "fe80::1" << 2121;
    // A port of 0, a port above 65535 or a suffix that is not a number leaves the whole field as
    // the host.
    QTest::newRow("port 0 is no port") << "host:0"
                                       << "host:0" << 21;
    QTest::newRow("port too big") << "host:65536"
                                  << "host:65536" << 21;
    QTest::newRow("port not a number") << "host:ftp"
                                       << "host:ftp" << 21;
    QTest::newRow("empty") << ""
                           << "" << 21;
}

void TestDisplayText::hostPort()
{
    QFETCH(QString, field);
    const HostPort parsed = HostPort::Parse(field);
    QTEST(parsed.host, "host");
    // The port is converted to int so it matches the type of the "port" column.
    QTEST(int(parsed.port), "port");
}

// Generates main without a GUI application; only the class declaration above is needed here.
QTEST_GUILESS_MAIN(TestDisplayText)
void TestDisplayText::shortDateTime_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("text");
    const QLocale zhTw(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    // Traditional Chinese writes its day period with a pattern Qt does not know ("B").
    QTest::newRow("zh_TW afternoon") << zhTw << QDateTime(QDate(2026, 12, 13), QTime(14, 5, 59))
                                     << QStringLiteral("2026/12/13 下午2:05");
    QTest::newRow("zh_TW morning") << zhTw << QDateTime(QDate(2026, 1, 2), QTime(9, 30))
                                   << QStringLiteral("2026/1/2 上午9:30");
    // The C locale uses 24-hour time, and 14:05:59 shows as 14:05, cut off rather than rounded.
    QTest::newRow("C: 24 hours, no seconds")
        << QLocale::c() << QDateTime(QDate(2026, 12, 13), QTime(14, 5, 59))
        << QStringLiteral("13 Dec 2026 14:05");
}

void TestDisplayText::shortDateTime()
{
    QFETCH(QLocale, locale);
    QFETCH(QDateTime, when);
    const QString text = DisplayText::ShortDateTime(when, locale);
    // A raw "B" or "s" in the output would be a pattern letter left unexpanded; on failure the
    // text is printed.
    QVERIFY2(!text.contains(u'B') && !text.contains(u's'), qPrintable(text));
    QTEST(text, "text");
}

#include "tst_displaytext.moc"
