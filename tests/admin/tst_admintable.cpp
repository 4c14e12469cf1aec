// The table reader over the replies the demo server sends, in UTF-8 and in Big5, and over the
// shapes a table can take on the wire; and what the console finds in a table by its header or
// its content.
#include "admin/AccountAttributes.h"
#include "admin/AdminTable.h"
#include "admin/IpAddressText.h"
#include "console/DisplayText.h"

#include <QTest>

using Rows = QList<QStringList>;
// Registers the list-of-string-lists type so that QTest::addColumn<Rows>, QFETCH and QTEST can
// carry expected table rows as test data.
Q_DECLARE_METATYPE(Rows)

class TestAdminTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void columns_data();
    void columns();
    void hostOf_data();
    void hostOf();
    void attributes_data();
    void attributes();
};

namespace {

// Encodes a reply line as CP950; text that cannot be encoded becomes a fixed marker, so the row
// fails as a mismatch instead of quietly sending an empty line.
QByteArray Big5(const QString& text)
{
    return DisplayText::EncodeCp950(text).value_or(QByteArray("not big5"));
}

// Joins with a bare LF; rows that test CR LF put the '\r' at the end of each line themselves.
QByteArray Lines(const QByteArrayList& lines)
{
    return lines.join('\n');
}

} // namespace

// Each row gives the raw reply, the singleColumn flag passed to AdminTable::Read, whether a table
// is expected, and, when it is, the title, column names, rows and closing text it must produce.
void TestAdminTable::read_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("singleColumn");
    QTest::addColumn<bool>("table");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QString>("end");

    // The "200-" line gives the title and the "200 " line gives the end, both without their codes;
    // the first tabbed line is the header and each later one is a row, with the leading space
    // removed.
    QTest::newRow("who, UTF-8")
        << Lines({"200-Sessions online: 2", " ID\tAccount\tAddress\tLogin time\tCommand",
                  " 1\tadmin\t127.0.0.1:40100\t2026-12-13 10:00:01\tSITE WHO",
                  " 2\t-\t127.0.0.2:40101\t-\t-", "200 End of session list."})
        << false << true << "Sessions online: 2"
        << QStringList{"ID", "Account", "Address", "Login time", "Command"}
        << Rows{{"1", "admin", "127.0.0.1:40100", "2026-12-13 10:00:01", "SITE WHO"},
                {"2", "-", "127.0.0.2:40101", "-", "-"}}
        << "End of session list.";
    // The reply arrives as Big5 bytes, yet the expected parts are the same Chinese strings, so
    // Read has to decode CP950 before it splits the lines.
    QTest::newRow("who, Big5")
        << Lines({Big5("200-線上連線，共 1 個："),
                  Big5(" 編號\t帳號\t來源位址\t登入時間\t目前指令"),
                  Big5(" 1\t管理員\t127.0.0.1:40100\t2026-12-13 10:00:01\tSITE WHO"),
                  Big5("200 連線清單結束。")})
        << false << true << "線上連線，共 1 個："
        << QStringList{"編號", "帳號", "來源位址", "登入時間", "目前指令"}
        << Rows{{"1", "管理員", "127.0.0.1:40100", "2026-12-13 10:00:01", "SITE WHO"}}
        << "連線清單結束。";
    // The '\r' before each LF must not reach the title, any field or the end text.
    QTest::newRow("listuser, UTF-8 names, CR LF kept")
        << Lines({"200-Accounts: 1\r", " Name\tHome\tEnabled\tPermissions\r",
                  " 陳大文\t/上傳區\ttrue\tdownload,list\r", "200 End of account list.\r"})
        << false << true << "Accounts: 1" << QStringList{"Name", "Home", "Enabled", "Permissions"}
        << Rows{{"陳大文", "/上傳區", "true", "download,list"}} << "End of account list.";
    QTest::newRow("header with no rows")
        << Lines({"200-Accounts: 0", " Name\tHome\tEnabled\tPermissions", "200 End."}) << false
        << true << "Accounts: 0" << QStringList{"Name", "Home", "Enabled", "Permissions"} << Rows{}
        << "End.";
    // The header has three names and the longest row has four fields, so the columns widen to four
    // with an empty fourth name, and each shorter row is padded with empty strings: " 1" becomes
    // {"1", "", "", ""}.
    QTest::newRow("ragged rows are padded, long ones keep their fields")
        << Lines({"200-T", " A\tB\tC", " 1", " 1\t2", " 1\t2\t3\t4", "200 E"}) << false << true
        << "T" << QStringList{"A", "B", "C", ""}
        << Rows{{"1", "", "", ""}, {"1", "2", "", ""}, {"1", "2", "3", "4"}} << "E";
    // A trailing tab leaves an empty last field rather than dropping it, and spaces around each
    // field are trimmed.
    QTest::newRow("empty field, fields trimmed")
        << Lines({"200-T", " Attribute\tValue", " home\t", "  enable \t true ", "200 E"}) << false
        << true << "T" << QStringList{"Attribute", "Value"}
        << Rows{{"home", ""}, {"enable", "true"}} << "E";
    // Body lines may repeat the "211-" code instead of starting with a space; "211-" with nothing
    // after it is a blank line and adds no row.
    QTest::newRow("every line with its code, blank lines skipped")
        << Lines({"211-T", "211-A\tB", "211-", "211-x\ty", "211 E"}) << false << true << "T"
        << QStringList{"A", "B"} << Rows{{"x", "y"}} << "E";
    // The untabbed " note" line comes before the first tabbed line, so it is neither header nor
    // row.
    QTest::newRow("text before the header is left out")
        << Lines({"200-T", " note", " A\tB", " x\ty", "200 E"}) << false << true << "T"
        << QStringList{"A", "B"} << Rows{{"x", "y"}} << "E";
    // With singleColumn false, a reply with no tab anywhere gives no table.
    QTest::newRow("reply without tabs is no table")
        << Lines({"214-The following SITE commands are recognized", " HELP CHMOD", "214 Help OK."})
        << false << false << QString() << QStringList{} << Rows{} << QString();
    // With singleColumn true, untabbed body lines count: the first is the one-name header and the
    // rest are rows.
    QTest::newRow("addresses, one column")
        << Lines({"200-Blocked addresses: 2", " Address", " 127.0.0.2", " 10.0.0.9",
                  "200 End of block list."})
        << true << true << "Blocked addresses: 2" << QStringList{"Address"}
        << Rows{{"127.0.0.2"}, {"10.0.0.9"}} << "End of block list.";
    // A header with no rows is still a table; the Big5 header keeps its inner space as part of the
    // single column name.
    QTest::newRow("addresses, Big5, none") << Lines({Big5("200-封鎖的 IP 位址，共 0 個："),
                                                     Big5(" IP 位址"), Big5("200 封鎖清單結束。")})
                                           << true << true << "封鎖的 IP 位址，共 0 個："
                                           << QStringList{"IP 位址"} << Rows{} << "封鎖清單結束。";
    // A one-line reply has no body, so there is no table even when singleColumn is true.
    QTest::newRow("single line") << QByteArray("200 Nothing here.") << true << false << QString()
                                 << QStringList{} << Rows{} << QString();
    QTest::newRow("refusal") << QByteArray("550 SITE WHO is for the administrator only.") << false
                             << false << QString() << QStringList{} << Rows{} << QString();
    // Empty input gives no table rather than an empty one.
    QTest::newRow("empty") << QByteArray() << true << false << QString() << QStringList{} << Rows{}
                           << QString();
    // Title and end lines with no header between them give no table.
    QTest::newRow("title and end only") << Lines({"200-T", "200 E"}) << true << false << QString()
                                        << QStringList{} << Rows{} << QString();
}

// When no table is expected, only its absence is checked and the other columns go unread.
void TestAdminTable::read()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, singleColumn);
    QFETCH(bool, table);
    const std::optional<AdminTable> read = AdminTable::Read(reply, singleColumn);
    QCOMPARE(read.has_value(), table);
    if (!read)
        return;
    QTEST(read->title, "title");
    QTEST(read->columns, "columns");
    QTEST(read->rows, "rows");
    QTEST(read->end, "end");
}

// The account and address values are the column indexes the console should find, with -1 meaning
// not found.
void TestAdminTable::columns_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("account");
    QTest::addColumn<int>("address");

    QTest::newRow("English headers")
        << Lines({"200-T", " ID\tAccount\tAddress", " 1\tbob\t127.0.0.2:1", "200 E"}) << 1 << 2;
    QTest::newRow("Chinese headers")
        << Lines({"200-T", " 編號\t帳號\t來源位址", " 1\tbob\t127.0.0.2:1", "200 E"}) << 1 << 2;
    // With unknown header names, Column finds no account, but the address column is still chosen
    // by content, even though the second row leaves that field empty.
    QTest::newRow("unknown headers: the address by its content")
        << Lines({"200-T", " x\ty\tz", " 1\tbob\t127.0.0.2:1", " 2\tann\t", "200 E"}) << -1 << 2;
    QTest::newRow("nothing to find") << Lines({"200-T", " x\ty", " 1\tbob", "200 E"}) << -1 << -1;
}

// Column takes alternative header names, English and Chinese; only when none matches does the
// address fall back to AddressColumn, which judges the column by its values.
void TestAdminTable::columns()
{
    QFETCH(QByteArray, reply);
    const std::optional<AdminTable> table = AdminTable::Read(reply);
    QVERIFY(table);
    QTEST(table->Column({"Account", "帳號"}), "account");
    const int byName = table->Column({"Address", "來源位址"});
    QTEST(byName >= 0 ? byName : table->AddressColumn(), "address");
}

// HostOf accepts a dotted IPv4 address with an optional port and returns the host without the
// port; an empty expected host means no value.
void TestAdminTable::hostOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("host"); // empty: not an address

    QTest::newRow("with port") << "127.0.0.2:40112"
                               << "127.0.0.2";
    QTest::newRow("bare") << "10.0.0.255"
                          << "10.0.0.255";
    // Each part must lie between 0 and 255: 255 passes, 256 fails.
    QTest::newRow("part too big") << "10.0.0.256"
                                  << "";
    // A part with a leading zero is refused, even though it would read as a number in range.
    QTest::newRow("leading zero") << "10.0.0.01"
                                  << "";
    QTest::newRow("three parts") << "10.0.1:21"
                                 << "";
    QTest::newRow("bad port") << "10.0.0.1:x"
                              << "";
    // A port above 65535 is refused, and so is a port that is not a number.
    QTest::newRow("port too big") << "10.0.0.1:70000"
                                  << "";
    // Bracketed IPv6 is not accepted at all.
    QTest::newRow("IPv6") << "[::1]:21"
                          << "";
    // Any text after the address, such as a space and a command, makes the whole value invalid.
    QTest::newRow("a space inside") << "10.0.0.1 ;x"
                                    << "";
}

void TestAdminTable::hostOf()
{
    QFETCH(QString, text);
    QFETCH(QString, host);
    // value_or turns an absent host into an empty string, which matches the rows that expect no
    // address.
    QCOMPARE(IpAddressText::HostOf(text).value_or(QString()), host);
}

// Each variant starts from a full attribute reply and edits a copy; the expected home, disabled
// and upload values are checked only when the read succeeds.
void TestAdminTable::attributes_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("home");
    QTest::addColumn<bool>("disabled");
    QTest::addColumn<bool>("upload");

    const QByteArrayList full = {
        "200-Attributes of bob:",  " Attribute\tValue",    " home\t/bob",
        " enable\tfalse",          " enable_pswd\ttrue",   " allow_download\ttrue",
        " allow_upload\tTRUE",     " allow_delete\tfalse", " allow_rename\tfalse",
        " allow_createdir\tfalse", " allow_list\ttrue",    "200 End of attributes."};
    // "enable false" is read as disabled, and "TRUE" for allow_upload counts as true whatever its
    // case.
    QTest::newRow("every attribute") << Lines(full) << true << "/bob" << true << true;
    QByteArrayList chinese = full;
    chinese[1] = Big5(" 屬性\t值");
    QTest::newRow("Big5 header") << Lines(chinese) << true << "/bob" << true << true;
    QByteArrayList swapped = full;
    swapped[1] = " Value\tAttribute";
    // Indices 2 to 10 are the nine attribute lines, and index 11 is the end line; each one's two
    // fields are swapped, so " home\t/bob" becomes " /bob\thome", and Read has to place them by
    // the header names.
    for (int i = 2; i < 11; ++i) {
        const QList<QByteArray> parts = swapped[i].trimmed().split('\t');
        swapped[i] = ' ' + parts.value(1) + '\t' + parts.value(0);
    }
    QTest::newRow("columns found by header") << Lines(swapped) << true << "/bob" << true << true;
    QByteArrayList noHome = full;
    // Index 2 is the home line; without it the account still reads, with an empty home.
    noHome.removeAt(2);
    QTest::newRow("no home: empty, which leaves it") << Lines(noHome) << true << "" << true << true;
    QByteArrayList missing = full;
    // Index 6 is allow_upload; a missing right makes the whole read fail.
    missing.removeAt(6);
    QTest::newRow("a right missing") << Lines(missing) << false << "" << false << false;
    QByteArrayList odd = full;
    // Index 7 is allow_delete; a value that is neither true nor false also makes the read fail.
    odd[7] = " allow_delete\tyes";
    QTest::newRow("a right neither true nor false") << Lines(odd) << false << "" << false << false;
}

// Besides the varied columns, every successful read must take its name from the argument, leave
// the password empty, and keep the rights the full reply sets.
void TestAdminTable::attributes()
{
    QFETCH(QByteArray, reply);
    const std::optional<AdminTable> table = AdminTable::Read(reply);
    QVERIFY(table);
    const std::optional<Account> account = AccountAttributes::Read(*table, "bob");
    QTEST(account.has_value(), "read");
    if (!account)
        return;
    QCOMPARE(account->name, QStringLiteral("bob"));
    QVERIFY(account->password.isEmpty());
    QTEST(account->home, "home");
    QTEST(account->disabled, "disabled");
    QTEST(account->allowUpload, "upload");
    QVERIFY(account->changePassword && account->allowDownload && account->allowList);
    QVERIFY(!account->allowDelete && !account->allowRename && !account->allowCreateDir);
}

QTEST_MAIN(TestAdminTable)
#include "tst_admintable.moc"
