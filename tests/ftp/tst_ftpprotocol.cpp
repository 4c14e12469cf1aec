// The pure protocol rules: reply assembly, PASV/EPSV replies, masking and field splitting.
#include "ftp/FtpText.h"
#include "ftp/PasvReply.h"
#include "ftp/ReplyAssembler.h"

#include <QTest>

class TestFtpProtocol : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replyAssembly_data();
    void replyAssembly();
    void pasv_data();
    void pasv();
    void epsv_data();
    void epsv();
    void mask_data();
    void mask();
    void maskNeverShowsSecret_data();
    void maskNeverShowsSecret();
    void splitFields_data();
    void splitFields();
    void sendable_data();
    void sendable();
};

void TestFtpProtocol::replyAssembly_data()
{
    QTest::addColumn<QByteArrayList>("lines");
    // The reply must end on exactly this line. Any lines after it must not be read.
    QTest::addColumn<int>("linesUsed"); // how many lines complete the reply
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("code");

    QTest::newRow("single") << QByteArrayList{"220 Ready"} << 1 << QByteArray("220 Ready") << 220;
    QTest::newRow("three chars") << QByteArrayList{"200"} << 1 << QByteArray("200") << 200;
    QTest::newRow("multi-line") << QByteArrayList{"230-Welcome", "230-Second", "230 Done"} << 3
                                << QByteArray("230-Welcome\n230-Second\n230 Done") << 230;
    // A line with another code and a space does not end a "230-" reply. Only a line that starts
    // with the same code and no dash does, even the bare "230".
    QTest::newRow("other code inside")
        << QByteArrayList{"230-Welcome", "231 not the end", "230"} << 3
        << QByteArray("230-Welcome\n231 not the end\n230") << 230;
    // A line with the same code and a dash, or one with no code, continues the reply.
    QTest::newRow("same code with dash inside")
        << QByteArrayList{"211-Features", "211-x", " MDTM", "211 End"} << 4
        << QByteArray("211-Features\n211-x\n MDTM\n211 End") << 211;
    // A line shorter than a code is glued to the next line without a newline. The glued text
    // "OK220 Ready" yields no code.
    QTest::newRow("short line glued")
        << QByteArrayList{"OK", "220 Ready"} << 2 << QByteArray("OK220 Ready") << 0;
    // An empty first line is glued in the same way, leaving "220 Ready" with code 220.
    QTest::newRow("empty line glued")
        << QByteArrayList{"", "220 Ready"} << 2 << QByteArray("220 Ready") << 220;
    // Percent signs are kept as they are: the text is never treated as a format.
    QTest::newRow("percent verbatim")
        << QByteArrayList{"500 %s %d %n"} << 1 << QByteArray("500 %s %d %n") << 500;
    // A line with no digits ends the reply at once, with code 0.
    QTest::newRow("no digits") << QByteArrayList{"abc def"} << 1 << QByteArray("abc def") << 0;
    QTest::newRow("leading space code")
        << QByteArrayList{" 22 x"} << 1 << QByteArray(" 22 x") << 22;
}

void TestFtpProtocol::replyAssembly()
{
    QFETCH(QByteArrayList, lines);
    QFETCH(int, linesUsed);
    QFETCH(QByteArray, text);
    QFETCH(int, code);

    CReplyAssembler reply;
    // Counts the lines fed, up to and including the one on which FeedLine reports the reply
    // complete.
    int used = 0;
    for (const QByteArray& line : lines) {
        ++used;
        if (reply.FeedLine(line))
            break;
    }
    QCOMPARE(used, linesUsed);
    QCOMPARE(reply.Text(), text);
    QCOMPARE(reply.Code(), code);
}

void TestFtpProtocol::pasv_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QByteArray>("host");
    QTest::addColumn<int>("port");

    // The port is the fifth number times 256 plus the sixth: 19*256+137 = 5001.
    QTest::newRow("standard") << QByteArray("227 Entering Passive Mode (192,168,0,10,19,137).")
                              << true << QByteArray("192.168.0.10") << 5001;
    // Spaces around the numbers are allowed: 4*256+1 = 1025.
    QTest::newRow("spaces") << QByteArray("227 ok ( 10 , 0 ,0, 2 , 4 , 1 )") << true
                            << QByteArray("10.0.0.2") << 1025;
    // Without parentheses the numbers are taken from the reply text as a whole, and the port comes
    // out as 200*256+10 = 51210.
    QTest::newRow("no parentheses")
        << QByteArray("227 =127,0,0,1,200,10") << true << QByteArray("227.0.0.1") << 51210;
    // The reply must hold exactly six numbers, each from 0 to 255, and must not give port zero.
    QTest::newRow("five numbers") << QByteArray("227 (1,2,3,4,5)") << false << QByteArray() << -1;
    QTest::newRow("seven numbers")
        << QByteArray("227 (1,2,3,4,5,6,7)") << false << QByteArray() << -1;
    QTest::newRow("number over 255")
        << QByteArray("227 (1,2,3,4,256,1)") << false << QByteArray() << -1;
    QTest::newRow("address over 255")
        << QByteArray("227 (1000,2,3,4,5,6)") << false << QByteArray() << -1;
    QTest::newRow("negative") << QByteArray("227 (1,2,3,4,-1,6)") << false << QByteArray() << -1;
    QTest::newRow("port zero") << QByteArray("227 (127,0,0,1,0,0)") << false << QByteArray() << -1;
    QTest::newRow("empty") << QByteArray() << false << QByteArray() << -1;
}

void TestFtpProtocol::pasv()
{
    QFETCH(QByteArray, reply);
    const PasvReply parsed = PasvReply::ParsePasv(reply);
    QTEST(parsed.m_bValid, "valid");
    if (parsed.m_bValid) {
        QTEST(parsed.m_baHost, "host");
        QTEST(parsed.m_nPort, "port");
    }
}

void TestFtpProtocol::epsv_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("port"); // -1: invalid

    // The port sits between the third and fourth delimiter, and any delimiter character is
    // accepted.
    QTest::newRow("standard") << QByteArray("229 Entering Extended Passive Mode (|||6446|)")
                              << 6446;
    QTest::newRow("other delimiter") << QByteArray("229 ok (!!!21!)") << 21;
    // The address field must be empty, the port must lie from 1 to 65535 and be only digits, and
    // the parentheses must be there and closed.
    QTest::newRow("address given") << QByteArray("229 (|2|::1|6446|)") << -1;
    QTest::newRow("port too big") << QByteArray("229 (|||65536|)") << -1;
    QTest::newRow("port zero") << QByteArray("229 (|||0|)") << -1;
    QTest::newRow("not digits") << QByteArray("229 (|||64a6|)") << -1;
    QTest::newRow("no parentheses") << QByteArray("229 |||6446|") << -1;
    QTest::newRow("unclosed") << QByteArray("229 (|||6446") << -1;
}

void TestFtpProtocol::epsv()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, port);
    const PasvReply parsed = PasvReply::ParseEpsv(reply);
    QCOMPARE(parsed.m_bValid, port != -1);
    if (parsed.m_bValid)
        QCOMPARE(parsed.m_nPort, port);
}

void TestFtpProtocol::mask_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("shown");

    // The PASS argument becomes one star per character. The verb is uppercased, and the spaces
    // between verb and argument shrink to one.
    QTest::newRow("pass") << QByteArray("PASS secret") << QByteArray("PASS ******");
    QTest::newRow("pass lower, two spaces")
        << QByteArray("pass  secret") << QByteArray("PASS ******");
    QTest::newRow("pass without space") << QByteArray("PASS") << QByteArray("PASS");
    // An empty password leaves the verb alone, with no trailing space.
    QTest::newRow("pass empty") << QByteArray("PASS ") << QByteArray("PASS");
    QTest::newRow("trimmed") << QByteArray("  NOOP  ") << QByteArray("NOOP");
    // SITE PSWD masks its two words separately, keeping their lengths. A missing second word
    // leaves a trailing space, and words after the second are dropped.
    QTest::newRow("pswd") << QByteArray("SITE PSWD abc defgh") << QByteArray("SITE PSWD *** *****");
    QTest::newRow("pswd one word missing")
        << QByteArray("SITE PSWD abc") << QByteArray("SITE PSWD *** ");
    QTest::newRow("pswd lower") << QByteArray("site pswd a b") << QByteArray("SITE PSWD * *");
    // For ADDUSER everything after the user name is masked: "x hunter2" has nine characters,
    // giving nine stars.
    QTest::newRow("adduser") << QByteArray("SITE ADDUSER bob pass")
                             << QByteArray("SITE ADDUSER bob ****");
    QTest::newRow("adduser empty password")
        << QByteArray("SITE ADDUSER bob ") << QByteArray("SITE ADDUSER bob ");
    // For SETATTR only the value after a "password" attribute is masked, matched in any case and
    // written back in lower case. Other attributes pass through, even when the value contains
    // "password".
    QTest::newRow("setattr password")
        << QByteArray("SITE SETATTR bob password xy") << QByteArray("SITE SETATTR bob password **");
    QTest::newRow("setattr password any case") << QByteArray("site setattr bob PassWord xyz")
                                               << QByteArray("SITE SETATTR bob password ***");
    QTest::newRow("setattr home") << QByteArray("SITE SETATTR bob home /pub")
                                  << QByteArray("SITE SETATTR bob home /pub");
    QTest::newRow("setattr doubled spaces") << QByteArray("SITE SETATTR bob  password  topsecret")
                                            << QByteArray("SITE SETATTR bob password *********");
    QTest::newRow("words beyond dropped")
        << QByteArray("SITE PSWD a b c d") << QByteArray("SITE PSWD * *");
    // Stars count UTF-8 characters, not bytes: the two characters give two stars.
    QTest::newRow("utf-8 counts characters") << QByteArray("PASS 密碼") << QByteArray("PASS **");
    QTest::newRow("percent kept") << QByteArray("SITE %s%n") << QByteArray("SITE %s%n");
    // The user name may hold a space. The word "password" marks where the secret starts, and "a b"
    // as a password gives three stars.
    QTest::newRow("setattr, name with a space")
        << QByteArray("SITE SETATTR bob smith password hunter2")
        << QByteArray("SITE SETATTR bob smith password *******");
    QTest::newRow("setattr, password with a space") << QByteArray("SITE SETATTR bob password a b")
                                                    << QByteArray("SITE SETATTR bob password ***");
    QTest::newRow("adduser, name with a space")
        << QByteArray("SITE ADDUSER guest x hunter2") << QByteArray("SITE ADDUSER guest *********");
    QTest::newRow("site, doubled space")
        << QByteArray("SITE  ADDUSER bob pw") << QByteArray("SITE ADDUSER bob **");
    QTest::newRow("setattr home named password") << QByteArray("SITE SETATTR bob home /password")
                                                 << QByteArray("SITE SETATTR bob home /password");
}

void TestFtpProtocol::mask()
{
    QFETCH(QByteArray, command);
    QTEST(FtpText::MaskCommand(command), "shown");
}

// Whatever the spacing and case, no byte of the secret survives in what is shown.
void TestFtpProtocol::maskNeverShowsSecret_data()
{
    QTest::addColumn<QByteArray>("command");
    const QByteArray secret = "Zq9";
    // "%" stands for the secret in each form. The form's text, before the secret is put in,
    // becomes the row name.
    const QList<QByteArray> forms = {"PASS %",
                                     "pass   %",
                                     " PASS % ",
                                     "SITE PSWD % %",
                                     "SITE PSWD  % %",
                                     "site pswd %  %",
                                     "SITE ADDUSER bob %",
                                     "SITE ADDUSER  bob %",
                                     "SITE SETATTR bob password %",
                                     "SITE SETATTR bob \tpassword\t%",
                                     "SITE SETATTR  bob password %",
                                     "SITE SETATTR bob smith password %",
                                     "SITE SETATTR bob password x %",
                                     "SITE ADDUSER guest x %",
                                     "SITE\tADDUSER bob %",
                                     "SITE  PSWD % %",
                                     "site\tsetattr bob password %"};
    for (const QByteArray& form : forms)
        QTest::newRow(form.constData()) << QByteArray(form).replace("%", secret);
}

void TestFtpProtocol::maskNeverShowsSecret()
{
    QFETCH(QByteArray, command);
    const QByteArray shown = FtpText::MaskCommand(command);
    QVERIFY2(!shown.contains("Zq9"), shown.constData());
}

void TestFtpProtocol::splitFields_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArrayList>("fields");

    // Fields are trimmed of spaces and tabs. Empty fields are kept, and empty text gives one empty
    // field.
    QTest::newRow("plain") << QByteArray("a,b,c") << QByteArrayList{"a", "b", "c"};
    QTest::newRow("trimmed") << QByteArray(" a ,\tb\t, c") << QByteArrayList{"a", "b", "c"};
    QTest::newRow("doubled separator") << QByteArray("a,,b") << QByteArrayList{"a", "", "b"};
    QTest::newRow("no separator") << QByteArray("abc") << QByteArrayList{"abc"};
    QTest::newRow("empty") << QByteArray() << QByteArrayList{""};
    QTest::newRow("trailing") << QByteArray("a,") << QByteArrayList{"a", ""};
}

void TestFtpProtocol::splitFields()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArrayList, fields);
    // SplitFields appends to the list without clearing it and returns how many fields it added, so
    // "kept" must stay first.
    QByteArrayList out{"kept"};
    QCOMPARE(FtpText::SplitFields(text, ',', out), fields.size());
    QCOMPARE(out, QByteArrayList{"kept"} + fields);
}

void TestFtpProtocol::sendable_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("sendable");

    QTest::newRow("plain") << QByteArray("CWD /pub") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("tab and percent") << QByteArray("SITE\t%s") << true;
    // A CR, LF or NUL anywhere makes a line unsendable, a trailing CRLF included. A tab and a
    // percent sign are allowed.
    QTest::newRow("CR") << QByteArray("USER a\rDELE x") << false;
    QTest::newRow("LF") << QByteArray("USER a\nDELE x") << false;
    QTest::newRow("NUL") << QByteArray("USER a\0b", 8) << false;
    QTest::newRow("trailing CRLF") << QByteArray("NOOP\r\n") << false;
}

void TestFtpProtocol::sendable()
{
    QFETCH(QByteArray, line);
    QTEST(FtpText::IsSendableCommand(line), "sendable");
}

QTEST_APPLESS_MAIN(TestFtpProtocol)
#include "tst_ftpprotocol.moc"
