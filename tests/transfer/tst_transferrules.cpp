// The pure rules of a transfer: speed, size, time-left, status and failure texts, progress
// measurement and the URL a remote path becomes.
#include "engine/EntryName.h"
#include "engine/FtpUrl.h"
#include "engine/ProgressMeter.h"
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
    void statusText_data();
    void statusText();
    void errorText_data();
    void errorText();
    void meter_data();
    void meter();
    void url_data();
    void url();
    void entryName_data();
    void entryName();
};

// Each row maps a rate to its shown text. Below 1.0, the rate times 1024 is shown as whole bytes
// per second, so 0.5 gives 512. From 1.0 the text is KB with two decimals, from 10 it is whole KB,
// and it becomes MB once the rounded KB value reaches 1024.
void TestTransferRules::speed_data()
{
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("text");
    QTest::newRow("half a byte per ms") << 0.5 << QStringLiteral("512 位元組 / 秒");
    QTest::newRow("1.5 bytes per ms") << 1.5 << QStringLiteral("1.50 KB/秒");
    QTest::newRow("exactly 1.0") << 1.0 << QStringLiteral("1.00 KB/秒");
    QTest::newRow("exactly 10.0") << 10.0 << QStringLiteral("10 KB/秒");
    QTest::newRow("nothing moved") << 0.0 << QStringLiteral("0 位元組 / 秒");
    // 0.9999 times 1024 is 1023.9, which rounds to 1024. It is still shown in bytes, because the
    // unit is chosen by the rate and not by the rounded text.
    QTest::newRow("just under 1.0") << 0.9999 << QStringLiteral("1024 位元組 / 秒");
    // 9.999 stays in the two-decimal form and rounds there to 10.00, unlike the exact 10.0, which
    // prints without decimals.
    QTest::newRow("just under 10 rounds up") << 9.999 << QStringLiteral("10.00 KB/秒");
    // printf rounds an exact half to even.
    QTest::newRow("half to even, down") << 122.5 << QStringLiteral("122 KB/秒");
    QTest::newRow("half to even, up") << 123.5 << QStringLiteral("124 KB/秒");
    // 1023.4 rounds to 1023 KB. 1023.6 would print as 1024 KB, so it moves to MB: 1023.6 / 1024 is
    // 0.9996, which is shown as 1.00.
    QTest::newRow("just under a megabyte") << 1023.4 << QStringLiteral("1023 KB/秒");
    QTest::newRow("rounds up to a megabyte") << 1023.6 << QStringLiteral("1.00 MB/秒");
    // 1280 / 1024 = 1.25 MB with two decimals. 25600 / 1024 = 25.0 with one decimal. 234151 / 1024
    // = 228.66, shown as 229 with none.
    QTest::newRow("megabytes, two decimals") << 1280.0 << QStringLiteral("1.25 MB/秒");
    QTest::newRow("tens of megabytes, one decimal")
        << 10240.0 * 2.5 << QStringLiteral("25.0 MB/秒");
    QTest::newRow("loopback speed") << 234151.0 << QStringLiteral("229 MB/秒");
}

void TestTransferRules::speed()
{
    QFETCH(double, rate);
    QFETCH(QString, text);
    QCOMPARE(TransferText::SpeedText(rate), text);
}

// The unit is chosen by the byte count: whole bytes under 1024, then KB with one decimal, then MB
// with two. There is no larger unit, so 5 GiB is 5120.00 MB.
void TestTransferRules::size_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << QStringLiteral("0 位元組");
    QTest::newRow("1023") << qint64(1023) << QStringLiteral("1023 位元組");
    QTest::newRow("1024") << qint64(1024) << QStringLiteral("1.0 KB");
    QTest::newRow("1536") << qint64(1536) << QStringLiteral("1.5 KB");
    // 1048575 / 1024 = 1023.999, printed as 1024.0 KB. The switch to MB happens at 1048576 bytes,
    // not when the rounded text reaches 1024.
    QTest::newRow("just under a MB") << qint64(1048575) << QStringLiteral("1024.0 KB");
    QTest::newRow("1 MB") << qint64(1048576) << QStringLiteral("1.00 MB");
    QTest::newRow("3 MB") << qint64(3 * 1048576) << QStringLiteral("3.00 MB");
    // 4294967297 needs more than 32 bits. 4294967297 / 1048576 is just over 4096, shown as
    // 4096.00.
    QTest::newRow("4 GiB + 1") << qint64(4294967297LL) << QStringLiteral("4096.00 MB");
    QTest::newRow("5 GiB") << qint64(5368709120LL) << QStringLiteral("5120.00 MB");
}

void TestTransferRules::size()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(TransferText::FormatSize(bytes), text);
}

// The time left is shown in minutes and seconds with no hour unit, so 3661 s is 61 分 1 秒. The
// seconds part is dropped when it is zero, so 60 s is 1 分. After that, in brackets, come the total
// size and then the done size, both in FormatSize's form.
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
    // Zero seconds still prints as 0 秒 rather than as an empty time.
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

// The first four steps put the detail after their text. The others show a fixed text.
void TestTransferRules::statusText_data()
{
    QTest::addColumn<TransferStatus>("status");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("text");
    QTest::newRow("resolving") << TransferStatus::Resolving << QStringLiteral("ftp.example.com")
                               << QStringLiteral("解析名稱： ftp.example.com");
    QTest::newRow("resolved") << TransferStatus::Resolved << QStringLiteral("192.0.2.7")
                              << QStringLiteral("名稱解析為： 192.0.2.7");
    QTest::newRow("connecting") << TransferStatus::Connecting << QStringLiteral("192.0.2.7")
                                << QStringLiteral("正在連線到 192.0.2.7");
    QTest::newRow("connected") << TransferStatus::Connected << QStringLiteral("192.0.2.7")
                               << QStringLiteral("連線到 192.0.2.7");
    // The steps without a detail ignore one.
    QTest::newRow("file info") << TransferStatus::FileInfo << QStringLiteral("x")
                               << QStringLiteral("取得檔案資訊");
    QTest::newRow("downloading") << TransferStatus::Downloading << QString()
                                 << QStringLiteral("正在下載檔案");
    QTest::newRow("uploading") << TransferStatus::Uploading << QString()
                               << QStringLiteral("檔案上傳中");
}

void TestTransferRules::statusText()
{
    QFETCH(TransferStatus, status);
    QFETCH(QString, detail);
    QFETCH(QString, text);
    QCOMPARE(TransferText::StatusText(status, detail), text);
}

// ErrorText puts the failure's detail, unchanged, after a prefix for its kind, so a server reply
// keeps its leading line end. Some prefixes end in a colon and others in a space.
void TestTransferRules::errorText_data()
{
    QTest::addColumn<TransferFailure>("failure");
    QTest::addColumn<QString>("text");
    // The failure gets only a kind and a detail; every other field keeps its default.
    const auto failure = [](TransferError eError, const QString& strDetail) {
        TransferFailure result;
        result.eError = eError;
        result.strDetail = strDetail;
        return result;
    };
    const QString curl = QStringLiteral("Couldn't connect to server (7)");
    const QString reply = QStringLiteral("\n550 No such file.");
    // None and Declined give an empty text even when a detail is set.
    QTest::newRow("none") << failure(TransferError::None, curl) << QString();
    QTest::newRow("declined") << failure(TransferError::Declined, curl) << QString();
    QTest::newRow("session") << failure(TransferError::Session, curl)
                             << QStringLiteral("檔案下載錯誤：") + curl;
    QTest::newRow("thread") << failure(TransferError::Thread, curl)
                            << QStringLiteral("無法建立執行緒 ") + curl;
    QTest::newRow("connect, the server's reply")
        << failure(TransferError::Connect, QStringLiteral("\n530 Login incorrect."))
        << QStringLiteral("連線至伺服器發生錯誤：\n530 Login incorrect.");
    QTest::newRow("connect, libcurl's text")
        << failure(TransferError::Connect, curl) << QStringLiteral("連線至伺服器發生錯誤：") + curl;
    QTest::newRow("open upload") << failure(TransferError::OpenUpload,
                                            QStringLiteral("No such file or directory (2)"))
                                 << QStringLiteral(
                                        "開啟上傳檔案錯誤 No such file or directory (2)");
    QTest::newRow("open download")
        << failure(TransferError::OpenDownload, QStringLiteral("Permission denied (13)"))
        << QStringLiteral("開啟下載檔案錯誤 Permission denied (13)");
    QTest::newRow("seek") << failure(TransferError::Seek, QStringLiteral("Invalid argument (22)"))
                          << QStringLiteral("無法計算檔案終點 Invalid argument (22)");
    QTest::newRow("open remote") << failure(TransferError::OpenRemote, reply)
                                 << QStringLiteral("檔案開啟錯誤：") + reply;
    QTest::newRow("local data") << failure(TransferError::LocalData,
                                           QStringLiteral("No space left on device (28)"))
                                << QStringLiteral("檔案下載錯誤：No space left on device (28)");
    QTest::newRow("download") << failure(TransferError::Download, reply)
                              << QStringLiteral("檔案下載錯誤：") + reply;
    QTest::newRow("upload") << failure(TransferError::Upload, reply)
                            << QStringLiteral("檔案上傳錯誤 ") + reply;
    QTest::newRow("restart refused")
        << failure(TransferError::RestartRefused, QStringLiteral("502 REST not implemented."))
        << QStringLiteral("伺服器回應不支援續傳 502 REST not implemented.");
    QTest::newRow("restart failed")
        << failure(TransferError::RestartFailed, QStringLiteral("Bad download resume (36)"))
        << QStringLiteral("續傳錯誤 Bad download resume (36)");

    // DataPeer takes the stranger's address from the detail and the expected address from
    // strServerAddress.
    TransferFailure peer = failure(TransferError::DataPeer, QStringLiteral("192.0.2.9"));
    peer.strServerAddress = QStringLiteral("127.0.0.1");
    QTest::newRow("data peer")
        << peer
        << QStringLiteral("資料連線來自 192.0.2.9，不是伺服器 127.0.0.1，已拒絕；檔案沒有傳遞。");

    // RenameAfterDelete names the temporary path, the remote path twice and the temporary path
    // again, and ends with the server's reply.
    TransferFailure rename =
        failure(TransferError::RenameAfterDelete, QStringLiteral("553 Rename refused."));
    rename.baRemotePath = QByteArray("/pub/報告.txt");
    rename.baTempPath = QByteArray("/pub/報告.txt.coppice-00000000000000ff.part");
    QTest::newRow("rename after delete")
        << rename
        << QStringLiteral("伺服器拒絕將暫存檔 '/pub/報告.txt.coppice-00000000000000ff.part' 改名為 "
                          "'/pub/報告.txt'，而原有的 '/pub/報告.txt' 已被刪除。新檔案完整保存在 "
                          "'/pub/報告.txt.coppice-00000000000000ff.part'。\n553 Rename refused.");
}

void TestTransferRules::errorText()
{
    QFETCH(TransferFailure, failure);
    QFETCH(QString, text);
    QCOMPARE(TransferText::ErrorText(failure), text);
    // Only the kinds that show nothing have no string-table text.
    QCOMPARE(TransferText::ErrorStringId(failure.eError) == 0, text.isEmpty());
}

// Each row starts a meter at 0 ms with a total and a resume offset. It then feeds the meter the
// elapsed milliseconds and the bytes this run has moved so far, and lists what each feed reported;
// "-" means nothing was reported.
void TestTransferRules::meter_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("offset");
    QTest::addColumn<Feeds>("feeds");
    QTest::addColumn<QString>("shown"); // per feed: "p<percent>", "s<speed>", "t<s>:<done>/<total>"
    // The byte counts are running totals, not increments. When the second feed repeats 100, the
    // percent stays at 10 and nothing is reported. 159 of 1000 gives 15, so the percent is rounded
    // down.
    QTest::newRow("percent only when it changes")
        << qint64(1000) << qint64(0) << Feeds{{100, 100}, {200, 100}, {300, 159}, {400, 1000}}
        << "p10|-|p15|p100";
    // At 1000 ms only the percent is reported. At 1001 ms the speed is 200 / 1001 = 0.1998 bytes
    // per ms. The 800 bytes left then take 800 / 0.1998 = 4004 ms, shown as 4 s.
    QTest::newRow("speed and time only after more than a second")
        << qint64(1000) << qint64(0) << Feeds{{1000, 100}, {1001, 200}}
        << "p10|p20 s0.1998 t4:200/1000";
    // The first speed is 1000 / 1001 = 0.9990. At 1500 ms only 499 ms have passed since that
    // refresh, so nothing is shown. At 2102 ms the speed is (5000 - 1000) / (2102 - 1001) =
    // 3.6331.
    QTest::newRow("speed over the last refresh, not since the start")
        << qint64(-1) << qint64(0) << Feeds{{1001, 1000}, {1500, 2000}, {2102, 5000}}
        << "s0.9990|-|s3.6331";
    QTest::newRow("unknown size: speed only")
        << qint64(-1) << qint64(0) << Feeds{{1500, 3000}} << "s2.0000";
    // A zero total gives no percent and no time left, only the speed.
    QTest::newRow("zero size: no percentage")
        << qint64(0) << qint64(0) << Feeds{{1500, 0}} << "s0.0000";
    // With no bytes moved the speed is 0, so no time left is reported. The percent stays at 0 and
    // is not reported either.
    QTest::newRow("nothing moved yet: no time left")
        << qint64(1000) << qint64(0) << Feeds{{1500, 0}} << "s0.0000";
    // The offset counts toward the percent and the done size but not toward the speed. (400 + 100)
    // / 1000 gives 50%, then 700 / 1000 gives 70%. The speed is 300 / 1500 = 0.2 bytes per ms, so
    // the 300 bytes left take 1500 ms, shown as 1 s.
    QTest::newRow("restart counts the part already there")
        << qint64(1000) << qint64(400) << Feeds{{10, 100}, {1500, 300}}
        << "p50|p70 s0.2000 t1:700/1000";
    // 150 of 100 bytes caps the percent at 100 and gives 0 s left, while the done size still reads
    // 150.
    QTest::newRow("more than announced stays at 100")
        << qint64(100) << qint64(0) << Feeds{{2000, 150}} << "p100 s0.0750 t0:150/100";
    // 2684354560 is half of 5368709120. At 2000 ms the speed is 4294967296 / 2000 = 2147483.648
    // bytes per ms, and the 1073741824 bytes left take 500 ms, shown as 0 s.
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
    // Starting at 0 ms makes each feed's time the time since the start.
    meter.Start(0, total, offset);
    QStringList all;
    for (const auto& [ms, bytes] : feeds) {
        const CProgressMeter::Update update = meter.Feed(ms, bytes);
        QStringList parts;
        // A negative nPercent means this feed has no percent to show.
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

// An absolute path gets its first slash encoded as %2F after the slash that ends the host, so the
// path starts at the server's root. A path without a leading slash stays relative to the login
// folder. A host that cannot stand alone as a host gives an empty result.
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
    // Each byte outside the plain set is percent-encoded on its own, so the name goes out as
    // exactly the bytes given.
    QTest::newRow("UTF-8 name") << "h" << 21 << QByteArray("/資料/檔.txt")
                                << QByteArray("ftp://h:21/%2F%E8%B3%87%E6%96%99/%E6%AA%94.txt");
    // Big5 "功" ends in 0x5C, a backslash: it must stay one byte of one name.
    QTest::newRow("Big5 bytes") << "h" << 21 << QByteArray("/\xA5\x5C.txt")
                                << QByteArray("ftp://h:21/%2F%A5%5C.txt");
    // ";" and "=" are encoded, so the end of the name is not read as a type suffix.
    QTest::newRow("type suffix is a name")
        << "h" << 21 << QByteArray("/a;type=a") << QByteArray("ftp://h:21/%2Fa%3Btype%3Da");
    QTest::newRow("percent, hash and query are names")
        << "h" << 21 << QByteArray("/50%#1?.txt") << QByteArray("ftp://h:21/%2F50%25%231%3F.txt");
    // CR and LF become %0D%0A, so the text after them stays part of the name.
    QTest::newRow("line end stays inside the name")
        << "h" << 21 << QByteArray("/a\r\nDELE b") << QByteArray("ftp://h:21/%2Fa%0D%0ADELE%20b");
    QTest::newRow("relative to the login folder")
        << "h" << 21 << QByteArray("dir/f") << QByteArray("ftp://h:21/dir/f");
    // An IPv6 address is put in brackets, or keeps the brackets it already has. An international
    // name is turned into its ASCII form.
    QTest::newRow("IPv6") << "::1" << 21 << QByteArray("/f") << QByteArray("ftp://[::1]:21/%2Ff");
    QTest::newRow("IPv6 in brackets")
        << "[::1]" << 21 << QByteArray("/f") << QByteArray("ftp://[::1]:21/%2Ff");
    QTest::newRow("international name") << "bücher.example" << 21 << QByteArray("/f")
                                        << QByteArray("ftp://xn--bcher-kva.example:21/%2Ff");
    // A host with a user part, a path, a port or a space, or an empty host, gives an empty URL.
    QTest::newRow("user part refused")
        << "evil@127.0.0.1" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("path in host refused") << "h/x" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("port in host refused") << "h:99" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("empty host refused") << "" << 21 << QByteArray("/f") << QByteArray();
    QTest::newRow("space in host refused") << "a b" << 21 << QByteArray("/f") << QByteArray();
    // The zone's "%" is encoded as %25 inside the brackets. A zone with "?" is refused, since the
    // "?" would end the host.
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

// A batch's names: what may be written beside its siblings, and what never.
void TestTransferRules::entryName_data()
{
    // IsSafe and LocalName must agree: a name is safe exactly when it has a local form.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<QString>("local");
    QTest::newRow("plain") << QByteArray("a b.txt") << true << QStringLiteral("a b.txt");
    QTest::newRow("utf-8") << QByteArray("報表 1.txt") << true << QStringLiteral("報表 1.txt");
    // The trail byte 0x5C belongs to its Big5 character and is not a backslash, so the name
    // converts to 功能.
    QTest::newRow("big5 trail 0x5c")
        << QByteArray("\xA5\x5C\xAF\xE0") << true << QStringLiteral("功能");
    QTest::newRow("dot names") << QByteArray("..") << false << QString();
    QTest::newRow("one dot") << QByteArray(".") << false << QString();
    QTest::newRow("empty") << QByteArray() << false << QString();
    QTest::newRow("parent path") << QByteArray("../x") << false << QString();
    QTest::newRow("slash") << QByteArray("a/b") << false << QString();
    QTest::newRow("backslash") << QByteArray("..\\y") << false << QString();
    // A lead byte does not take in the slash after it: 0xA5 followed by "/" still splits the name.
    QTest::newRow("big5 lead before slash") << QByteArray("\xA5/x") << false << QString();
    QTest::newRow("control") << QByteArray("bad\x01name") << false << QString();
    QTest::newRow("delete") << QByteArray("bad\x7Fname") << false << QString();
    QTest::newRow("line end") << QByteArray("a\r\nDELE b") << false << QString();
    // A colon right after a single first letter is refused as a drive prefix. A later colon, as in
    // ab:c, is kept.
    QTest::newRow("drive") << QByteArray("C:x") << false << QString();
    QTest::newRow("colon later") << QByteArray("ab:c") << true << QStringLiteral("ab:c");
}

// Both calls are checked on the same name, and the local text is compared only when one was
// returned.
void TestTransferRules::entryName()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, safe);
    QFETCH(QString, local);
    QCOMPARE(EntryName::IsSafe(name), safe);
    const std::optional<QString> localName = EntryName::LocalName(name);
    QCOMPARE(localName.has_value(), safe);
    if (localName)
        QCOMPARE(*localName, local);
}

QTEST_GUILESS_MAIN(TestTransferRules)
#include "tst_transferrules.moc"
