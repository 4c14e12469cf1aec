// The main window's upload and download commands end to end against the demo server: the
// buttons, the double-click on a file, and navigation when a folder is chosen.
#include "DemoServer.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#include "TransferAnswers.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace FolderHelpers;
using namespace TestFiles;

namespace {

// Password the demo server starts with and the window logs in with, shared by every test.
const QString kPassword = QStringLiteral("Transfer-demo-7");

} // namespace

class TestConsoleTransfers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void downloadButton();
    void doubleClickDownloads();
    void downloadOnFolderNavigates();
    void uploadShowsTheFolderAgain();

private:
    // Made in init before every test and released in cleanup, so each test gets a fresh server, a
    // window logged in to it, and an empty local folder.
    std::unique_ptr<CDemoServer> m_pServer;
    std::unique_ptr<CConsoleDlg> m_pDlg;
    std::unique_ptr<QTemporaryDir> m_pLocal;
};

void TestConsoleTransfers::init()
{
    m_pServer = std::make_unique<CDemoServer>();
    const QDir root(m_pServer->RootDir());
    // A 70000-byte file with a non-ASCII name containing a space, to be downloaded, and a file
    // under pub so that entering pub has a listing to check.
    QVERIFY(writeFile(root.filePath(QStringLiteral("遠端 檔.bin")), QByteArray(70000, 'r')));
    QVERIFY(writeFile(root.filePath(QStringLiteral("pub/inner.txt")), "inner\n"));
    QString error;
    QVERIFY2(m_pServer->Start(kPassword, &error), qPrintable(error));
    m_pLocal = std::make_unique<QTemporaryDir>();

    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    m_pDlg = std::make_unique<CConsoleDlg>();
    m_pDlg->Ftp().SetTimeout(5000);
    m_pDlg->show();
    m_pDlg->Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(m_pServer->Host()).arg(m_pServer->Port()));
    m_pDlg->Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    m_pDlg->Control<QLineEdit>(IDC_PASSWORD)->setText(kPassword);
    m_pDlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    m_pDlg->Control<QPushButton>(IDC_CONNECT)->click();
    // Every test starts from a logged-in window; if login fails, the test stops here.
    QVERIFY(m_pDlg->Ftp().IsLoggedIn());
}

void TestConsoleTransfers::cleanup()
{
    // The window is destroyed first, while its server still runs, then the server and then the
    // local folder.
    m_pDlg.reset();
    m_pServer.reset();
    m_pLocal.reset();
}

void TestConsoleTransfers::downloadButton()
{
    const QString local = m_pLocal->filePath(QStringLiteral("saved.bin"));
    // Selects the remote file in the folder list before the download button is pressed.
    select(*m_pDlg, QStringLiteral("遠端 檔.bin"));
    // Armed before the click, because the click runs the save dialog and the completion box
    // modally; it answers the file choice with local and collects the box's text.
    TransferAnswers answers(local);
    m_pDlg->Control<QPushButton>(IDC_DOWNLOAD)->click();
    QVERIFY(answers.fileAnswered());
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案下載完成")});
    // All 70000 bytes arrive intact.
    QCOMPARE(readFile(local), QByteArray(70000, 'r'));
}

void TestConsoleTransfers::doubleClickDownloads()
{
    const QString local = m_pLocal->filePath(QStringLiteral("clicked.bin"));
    TransferAnswers answers(local);
    doubleClick(*m_pDlg, QStringLiteral("遠端 檔.bin"));
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案下載完成")});
    QCOMPARE(readFile(local).size(), 70000);
}

void TestConsoleTransfers::downloadOnFolderNavigates()
{
    select(*m_pDlg, QStringLiteral("pub"));
    // Any file dialog would be rejected after 300 ms; the 350 ms wait below outlasts that, so
    // answered() staying false shows that no save dialog opened.
    auto noDialog = answerModal<QFileDialog>([](QFileDialog& d) { d.reject(); }, 300);
    m_pDlg->Control<QPushButton>(IDC_DOWNLOAD)->click();
    // A download on a folder enters it instead, and the list then shows the folder's contents.
    QCOMPARE(m_pDlg->Browser()->RemoteDir(), QByteArray("/pub"));
    QVERIFY(names(*m_pDlg).contains(QStringLiteral("inner.txt")));
    QTest::qWait(350);
    QVERIFY(!noDialog->answered());
}

void TestConsoleTransfers::uploadShowsTheFolderAgain()
{
    // Enters pub so that the upload lands there and not at the root.
    doubleClick(*m_pDlg, QStringLiteral("pub"));
    QCOMPARE(m_pDlg->Browser()->RemoteDir(), QByteArray("/pub"));
    const QString local = m_pLocal->filePath(QStringLiteral("上傳.txt"));
    QVERIFY(writeFile(local, "uploaded\n"));
    TransferAnswers answers(local);
    m_pDlg->Control<QPushButton>(IDC_UPLOAD)->click();
    // The upload's completion text differs from the download's.
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("檔案上傳完成！")});
    QCOMPARE(readFile(QDir(m_pServer->RootDir()).filePath(QStringLiteral("pub/上傳.txt"))),
             QByteArray("uploaded\n"));
    // The list is refreshed and now shows the uploaded file.
    QVERIFY(names(*m_pDlg).contains(QStringLiteral("上傳.txt")));
}

QTEST_MAIN(TestConsoleTransfers)
#include "tst_console_transfers.moc"
