// The folder browser on its own, over a list and a client, without the main window.
#include "ConsoleFixture.h"
#include "ScriptedFtpServer.h"
#include "console/FolderBrowser.h"
#include "console/FolderItem.h"
#include "console/FolderModel.h"
#include "console/SessionCodec.h"
#include "controls/SkinListCtrl.h"
#include "ftp/FtpClient.h"

#include <QTest>

class TestFolderBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void normaliseRemoteDir_data();
    void normaliseRemoteDir();
    void openedFileIsHandedOn_data();
    void openedFileIsHandedOn();
};

void TestFolderBrowser::normaliseRemoteDir_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("empty is root") << QByteArray() << QByteArray("/");
    QTest::newRow("root") << QByteArray("/") << QByteArray("/");
    QTest::newRow("trailing slash") << QByteArray("/pub/") << QByteArray("/pub");
    QTest::newRow("backslashes") << QByteArray("\\pub\\\\data\\") << QByteArray("/pub/data");
    QTest::newRow("many slashes") << QByteArray("///a////b///") << QByteArray("/a/b");
    QTest::newRow("backslash in a unix name") << QByteArray("/x\\y/") << QByteArray("/x\\y");
    QTest::newRow("big5 second byte 0x5c")
        << QByteArray("/\xa5\\\xaf\xe0") << QByteArray("/\xa5\\\xaf\xe0");
    QTest::newRow("windows drive") << QByteArray("C:\\pub\\") << QByteArray("C:/pub");
}

void TestFolderBrowser::normaliseRemoteDir()
{
    QFETCH(QByteArray, path);
    QTEST(CFolderBrowser::NormaliseRemoteDir(path), "kept");
}

// A file opened with a double-click or Enter goes to whoever handles files, with its listed
// bytes; nothing is sent and the folder stays.
void TestFolderBrowser::openedFileIsHandedOn_data()
{
    QTest::addColumn<bool>("enter");
    QTest::newRow("double-click") << false;
    QTest::newRow("enter") << true;
}

void TestFolderBrowser::openedFileIsHandedOn()
{
    QFETCH(bool, enter);
    ScriptedFtpServer server;
    ConsoleFixture::ScriptGreeting(server);
    server.expect("CWD /pub")
        .reply("250 ok")
        .expect("TYPE A")
        .reply("200 ok")
        .expect("PASV")
        .replyPasv()
        .expect("LIST")
        .reply("150 ok")
        .acceptData()
        .sendData("drwxr-xr-x 2 u g 4096 Dec 12  2023 sub\r\n"
                  "-rw-r--r-- 1 u g 1536 Dec 12  2023 \xe5\xa0\xb1\xe8\xa1\xa8.csv\r\n")
        .closeData()
        .reply("226 done");
    QVERIFY(server.start());
    CFtpClient ftp;
    ftp.SetTimeout(3000);
    QVERIFY(ftp.Login(QStringLiteral("127.0.0.1"), QByteArray("admin"), QByteArray("secret"),
                      server.port(), true));
    CSkinListCtrl list;
    list.resize(400, 300);
    list.show();
    CSessionCodec codec;
    CFolderBrowser browser(ftp, codec, &list, [](const QString& text) { return text.toUtf8(); });
    QList<FolderItem> opened;
    connect(&browser, &CFolderBrowser::fileOpened, this,
            [&](const FolderItem& item) { opened << item; });
    QVERIFY(browser.ShowFolder("/pub"));
    QVERIFY(server.waitForScriptEnd());
    const QList<QByteArray> sent = server.transcript();

    const int row = browser.Model()->FindName(QStringLiteral("報表.csv"));
    QVERIFY(row >= 0);
    list.SelectRow(row);
    if (enter) {
        QTest::keyClick(&list, Qt::Key_Return);
    } else {
        const QPoint at = list.visualRect(browser.Model()->index(row, 0)).center();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, at);
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0].m_baName, QByteArray("\xe5\xa0\xb1\xe8\xa1\xa8.csv"));
    QCOMPARE(opened[0].m_nSize, 1536);
    QTest::qWait(100);
    QCOMPARE(server.transcript(), sent);
    QCOMPARE(browser.RemoteDir(), QByteArray("/pub"));
}

QTEST_MAIN(TestFolderBrowser)
#include "tst_folderbrowser.moc"
