/*
 * Drives ConnectTarget::FromUrl through a data table. Each row gives the expected validity, host
 * with port, decoded user name, folder bytes and whether a password was present and ignored. Rows
 * that must fail stop after the validity check.
 */
#include "console/ConnectTarget.h"

#include <QTest>

class TestConnectTarget : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromUrl_data();
    void fromUrl();
};

void TestConnectTarget::fromUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("folder");
    // This flag is true only when the URL carries a password; FromUrl drops the password itself,
    // so it never reaches the target.
    QTest::addColumn<bool>("passwordIgnored");

    QTest::newRow("demo") << "ftp://admin@127.0.0.1:2121/" << true << "127.0.0.1:2121"
                          << "admin" << QByteArray() << false;
    QTest::newRow("default port, no account")
        << "ftp://ftp.example.com" << true << "ftp.example.com"
        << "" << QByteArray() << false;
    // The scheme is matched without regard to case, and the folder keeps its leading slash.
    QTest::newRow("scheme in capitals") << "FTP://h:2100/pub" << true << "h:2100"
                                        << "" << QByteArray("/pub") << false;
    // IPv6 brackets stay in the host so the port after them can still be split off.
    QTest::newRow("IPv6 with port") << "ftp://[::1]:2121/" << true << "[::1]:2121"
                                    << "" << QByteArray() << false;
    QTest::newRow("IPv6, default port") << "ftp://[::1]" << true << "[::1]"
                                        << "" << QByteArray() << false;
    // The percent-escaped bytes decode as UTF-8 into the user name.
    QTest::newRow("escaped account")
        << "ftp://%E7%8E%8B@h/" << true << "h" << QStringLiteral("王") << QByteArray() << false;
    // The folder's bytes as escaped: a Big5 name with a backslash byte stays whole.
    QTest::newRow("folder bytes") << "ftp://h/%A5%5C%AF%E0/x%20y" << true << "h"
                                  << "" << QByteArray("/\xA5\\\xAF\xE0/x y") << false;
    QTest::newRow("password is never used") << "ftp://admin:s3cret@h:21/" << true << "h"
                                            << "admin" << QByteArray() << true;
    QTest::newRow("not ftp") << "https://h/" << false << ""
                             << "" << QByteArray() << false;
    QTest::newRow("no host") << "ftp:///pub" << false << ""
                             << "" << QByteArray() << false;
    // A bare host and port without a scheme is rejected rather than guessed at.
    QTest::newRow("not an address") << "127.0.0.1:2121" << false << ""
                                    << "" << QByteArray() << false;
}

void TestConnectTarget::fromUrl()
{
    QFETCH(QString, url);
    QFETCH(bool, valid);
    const std::optional<ConnectTarget> target = ConnectTarget::FromUrl(url);
    QCOMPARE(target.has_value(), valid);
    // For an invalid URL only the absent value is checked, so the other columns of those rows are
    // placeholders.
    if (!target)
        return;
    QTEST(target->strHost, "host");
    QTEST(target->strUserName, "user");
    QTEST(target->baFolder, "folder");
    QTEST(target->bPasswordIgnored, "passwordIgnored");
}

QTEST_GUILESS_MAIN(TestConnectTarget)
#include "tst_connecttarget.moc"
