// The pure rules of a transfer: speed, size and time-left texts, progress measurement and the
// URL a remote path becomes.
#include "transfer/FtpUrl.h"
#include "transfer/ProgressMeter.h"
#include "transfer/TransferText.h"

#include <QTest>

using Feeds = QList<QPair<qint64, qint64>>; // (ms, bytes of this run)

class TestTransferRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void speed_data();
    void speed();
    void size_data();
    void size();
    void timeLeft_data();
    void timeLeft();
    void meter_data();
    void meter();
    void url_data();
    void url();
};

void TestTransferRules::speed_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("half a byte per ms") << 0.5 << QStringLiteral("512 位元組 / 秒");
    QTest::newRow("1.5 bytes per ms") << 1.5 << QStringLiteral("1.50 KB/秒");
    QTest::newRow("exactly 1.0") << 1.0 << QStringLiteral("1.00 KB/秒");
    QTest::newRow("exactly 10.0") << 10.0 << QStringLiteral("10 KB/秒");
    QTest::newRow("nothing moved") << 0.0 << QStringLiteral("0 位元組 / 秒");
    QTest::newRow("just under 1.0") << 0.9999 << QStringLiteral("1024 位元組 / 秒");
    QTest::newRow("just under 10 rounds up") << 9.999 << QStringLiteral("10.00 KB/秒");
    // printf rounds an exact half to even.
    QTest::newRow("half to even, down") << 122.5 << QStringLiteral("122 KB/秒");
    QTest::newRow("half to even, up") << 123.5 << QStringLiteral("124 KB/秒");
    QTest::newRow("loopback speed") << 1000000.0 << QStringLiteral("1000000 KB/秒");
}

void TestTransferRules::speed()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(TransferText::SpeedText(rate), text);
}

void TestTransferRules::size_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 位元組");
    QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 位元組");
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0 KB");
    QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
    QTest::newRow("just under a MB") << qint64(1048575) << QStringLiteral("1024.0 KB");
    QTest::newRow("1 MB") << qint64(1048576) << QStringLiteral("1.00 MB");
    QTest::newRow("3 MB") << qint64(3 * 1048576) << QStringLiteral("3.00 MB");
    QTest::newRow("4 GiB + 1") << qint64(4294967297LL) << QStringLiteral("4096.00 MB");
    QTest::newRow("5 GiB") << qint64(5368709120LL) << QStringLiteral("5120.00 MB");
}

void TestTransferRules::size()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TransferText::FormatSize(bytes), text);
}

void TestTransferRules::timeLeft_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<qint64>("done");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    const qint64 mb3 = 3 * 1048576;
    QTest::newRow("90 s") << qint64(90) << qint64(1536) << mb3
                          << QStringLiteral("1 分 30 秒 ( 3.00 MB 之 1.5 KB 已複製)");
    QTest::newRow("60 s") << qint64(60) << qint64(1536) << mb3
                          << QStringLiteral("1 分 ( 3.00 MB 之 1.5 KB 已複製)");
    QTest::newRow("59 s") << qint64(59) << qint64(1536) << mb3
                          << QStringLiteral("59 秒 ( 3.00 MB 之 1.5 KB 已複製)");
    QTest::newRow("0 s") << qint64(0) << qint64(100) << qint64(100)
                         << QStringLiteral("0 秒 ( 100 位元組 之 100 位元組 已複製)");
    QTest::newRow("an hour") << qint64(3600) << qint64(1) << qint64(2048)
                             << QStringLiteral("60 分 ( 2.0 KB 之 1 位元組 已複製)");
    QTest::newRow("61 min 1 s") << qint64(3661) << qint64(2048) << qint64(5368709120LL)
                                << QStringLiteral("61 分 1 秒 ( 5120.00 MB 之 2.0 KB 已複製)");
}

void TestTransferRules::timeLeft()
{
    QFETCH(qint64, seconds);
    QFETCH(qint64, done);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QCOMPARE(TransferText::TimeLeftText(seconds, done, total), text);
}

void TestTransferRules::meter_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Feeds>("feeds");
    QTest::addColumn<QString>("shown"); // per feed: "p<percent>", "s<speed>", "t<s>:<done>/<total>"
    QTest::newRow("percent only when it changes")
        << qint64(1000) << qint64(0) << Feeds{{100, 100}, {200, 100}, {300, 159}, {400, 1000}}
        << "p10|-|p15|p100";
    QTest::newRow("speed and time only after more than a second")
        << qint64(1000) << qint64(0) << Feeds{{1000, 100}, {1001, 200}}
        << "p10|p20 s0.1998 t4:200/1000";
    QTest::newRow("speed over the last refresh, not since the start")
        << qint64(-1) << qint64(0) << Feeds{{1001, 1000}, {1500, 2000}, {2102, 5000}}
        << "s0.9990|-|s3.6331";
    QTest::newRow("unknown size: speed only")
        << qint64(-1) << qint64(0) << Feeds{{1500, 3000}} << "s2.0000";
    QTest::newRow("zero size: no percentage")
        << qint64(0) << qint64(0) << Feeds{{1500, 0}} << "s0.0000";
    QTest::newRow("nothing moved yet: no time left")
        << qint64(1000) << qint64(0) << Feeds{{1500, 0}} << "s0.0000";
    QTest::newRow("restart counts the part already there")
        << qint64(1000) << qint64(400) << Feeds{{10, 100}, {1500, 300}}
        << "p50|p70 s0.2000 t1:700/1000";
    QTest::newRow("more than announced stays at 100")
        << qint64(100) << qint64(0) << Feeds{{2000, 150}} << "p100 s0.0750 t0:150/100";
    QTest::newRow("beyond 4 GiB") << qint64(5368709120LL) << qint64(0)
                                  << Feeds{{500, 2684354560LL}, {2000, 4294967296LL}}
                                  << "p50|p80 s2147483.6480 t0:4294967296/5368709120";
}

void TestTransferRules::meter()
{
    QFETCH(qint64, total);
    QFETCH(qint64, offset);
    QFETCH(Feeds, feeds);
    QFETCH(QString, shown);
    CProgressMeter meter;
    meter.Start(0, total, offset);
    QStringList all;
    for (const auto& [ms, bytes] : feeds) {
        const CProgressMeter::Update update = meter.Feed(ms, bytes);
        QStringList parts;
        if (update.nPercent >= 0)
            parts << QStringLiteral("p%1").arg(update.nPercent);
        if (update.bSpeed)
            parts << QStringLiteral("s%1").arg(TransferText::Fixed(update.dSpeed, 4));
        if (update.bTimeLeft)
            parts << QStringLiteral("t%1:%2/%3")
                         .arg(update.nSeconds)
                         .arg(update.nBytesDone)
                         .arg(update.nTotalSize);
        all << (parts.isEmpty() ? QStringLiteral("-") : parts.join(u' '));
    }
    QCOMPARE(all.join(u'|'), shown);
}

void TestTransferRules::url_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("url");
    QTest::newRow("file in the root") << "127.0.0.1" << 21 << QByteArray("/file.bin")
                                      << QByteArray("ftp://127.0.0.1:21/%2Ffile.bin");
    QTest::newRow("the root itself")
        << "127.0.0.1" << 21 << QByteArray("/") << QByteArray("ftp://127.0.0.1:21/%2F");
    QTest::newRow("subfolder and space")
        << "ftp.example.com" << 2121 << QByteArray("/pub/sub dir/a b.txt")
        << QByteArray("ftp://ftp.example.com:2121/%2Fpub/"
                      "sub%20dir/a%20b.txt");
    QTest::newRow("UTF-8 name") << "h" << 21 << QByteArray("/資料/檔.txt")
                                << QByteArray("ftp://h:21/%2F%E8%B3%87%E6%96%99/%E6%AA%94.txt");
    // Big5 "功" ends in 0x5C, a backslash: it must stay one byte of one name.
    QTest::newRow("Big5 bytes") << "h" << 21 << QByteArray("/\xA5\x5C.txt")
                                << QByteArray("ftp://h:21/%2F%A5%5C.txt");
    QTest::newRow("type suffix is a name")
        << "h" << 21 << QByteArray("/a;type=a") << QByteArray("ftp://h:21/%2Fa%3Btype%3Da");
    QTest::newRow("percent, hash and query are names")
        << "h" << 21 << QByteArray("/50%#1?.txt") << QByteArray("ftp://h:21/%2F50%25%231%3F.txt");
    QTest::newRow("line end stays inside the name")
        << "h" << 21 << QByteArray("/a\r\nDELE b") << QByteArray("ftp://h:21/%2Fa%0D%0ADELE%20b");
    QTest::newRow("relative to the login folder")
        << "h" << 21 << QByteArray("dir/f") << QByteArray("ftp://h:21/dir/f");
    QTest::newRow("IPv6") << "::1" << 21 << QByteArray("/f") << QByteArray("ftp://[::1]:21/%2Ff");
    QTest::newRow("IPv6 in brackets")
        << "[::1]" << 21 << QByteArray("/f") << QByteArray("ftp://[::1]:21/%2Ff");
    QTest::newRow("international name") << "bücher.example" << 21 << QByteArray("/f")
                                        << QByteArray("ftp://xn--bcher-kva.example:21/%2Ff");
    QTest::newRow("user part refused")
        << "evil@127.0.0.1" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("path in host refused") << "h/x" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("port in host refused") << "h:99" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("empty host refused") << "" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("space in host refused") << "a b" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("IPv6 zone") << "fe80::1%eth0" << 21 << QByteArray("/f")
                               << QByteArray("ftp://[fe80::1%25eth0]:21/%2Ff");
    QTest::newRow("IPv6 zone that would end the host refused")
        << "::%?x" << 21 << QByteArray("/f") << QByteArray();
}

void TestTransferRules::url()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, url);
    QCOMPARE(FtpUrl::Build(host, quint16(port), path), url);
}

QTEST_GUILESS_MAIN(TestTransferRules)
#include "tst_transferrules.moc"
