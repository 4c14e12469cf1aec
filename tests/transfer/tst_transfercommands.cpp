// The upload and download commands with real file dialogs, transfer dialogs and message boxes
// against a real FTP server (pyftpdlib).
#include "PyFtpServer.h"
#include "TransferFixture.h"
#include "ftp/RemotePath.h"
#include "transfer/TransferCommands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace TransferFixture;
using Result = CTransferCommands::Result;

namespace {

// Answers the file dialog with a path (or cancels it when the path is empty) and every message
// box with its first button, and notes each modal window in order.
class ModalScript
{
public:
    // Polls every 10 ms; the timer fires inside the nested event loop of each modal window, so the
    // script must be constructed before the command runs and must stay in scope until it returns.
    explicit ModalScript(const QString& filePath) : m_strFilePath(filePath)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start(10);
    }

    // Returned by value, so a caller gets a snapshot of the windows answered up to that moment.
    QStringList Seen() const { return m_listSeen; }

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // A window is handled once: m_pLast keeps it from being answered again while it closes,
        // and QPointer nulls itself when that window is destroyed.
        if (!modal || !modal->isVisible() || modal == m_pLast)
            return;
        if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            m_pLast = modal;
            // Read before the name is changed, so the record holds the name the command proposed;
            // the upload test expects empty brackets.
            const QStringList proposed = dialog->selectedFiles();
            m_listSeen << QStringLiteral("file %1 [%2]")
                              .arg(dialog->windowTitle(),
                                   proposed.isEmpty() ? QString()
                                                      : QFileInfo(proposed.first()).fileName());
            // An empty path cancels the dialog, which the upload command reports as
            // Result::NoTransfer.
            if (m_strFilePath.isEmpty()) {
                dialog->reject();
            } else {
                // Typed as a whole path: the dialog loads its folder asynchronously, and under
                // load a bare name could still be taken for one in the folder shown before.
                if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(m_strFilePath);
                else
                    dialog->selectFile(m_strFilePath);
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog checks the name
            }
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            m_pLast = modal;
            m_listSeen << QStringLiteral("box %1").arg(box->text());
            // Only the first button is pressed, so any further choices a box offers are never
            // exercised.
            box->buttons().first()->click();
        }
    }

    QTimer m_timer;
    QString m_strFilePath;
    // Guarded pointer to the last window answered, compared by identity in Step.
    QPointer<QWidget> m_pLast;
    QStringList m_listSeen;
};

} // namespace

// Each test function gets a fresh FTP server and fresh temporary folders from init and cleanup.
class TestTransferCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void safeFileName_data();
    void safeFileName();
    void upload_data();
    void upload();
    void uploadCancelled();
    void download_data();
    void download();
    void downloadFails();

private:
    TransferLogin Login() const;

    // Owned raw pointers, created in init and deleted in cleanup.
    QTemporaryDir* m_pRoot = nullptr;
    QTemporaryDir* m_pLocal = nullptr;
    CPyFtpServer* m_pServer = nullptr;
};

void TestTransferCommands::init()
{
    m_pRoot = new QTemporaryDir;
    m_pLocal = new QTemporaryDir;
    // The pub folder gives the subfolder rows a remote directory that exists.
    QVERIFY(QDir(m_pRoot->path()).mkpath(QStringLiteral("pub")));
    m_pServer = new CPyFtpServer;
    QVERIFY2(m_pServer->Start(m_pRoot->path(), kUser, kPassword), qPrintable(m_pServer->Error()));
}

void TestTransferCommands::cleanup()
{
    // The server is deleted before the folders, so it stops serving before its root is removed.
    delete m_pServer;
    delete m_pLocal;
    delete m_pRoot;
}

TransferLogin TestTransferCommands::Login() const
{
    TransferLogin login;
    login.strHost = QStringLiteral("127.0.0.1");
    login.nPort = m_pServer->Port();
    login.strUserName = kUser;
    login.strPassword = kPassword;
    // Passive mode, with the port of the server started in init.
    login.bPassive = true;
    return login;
}

void TestTransferCommands::safeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("plain") << QStringLiteral("報告 2024.txt") << QStringLiteral("報告 2024.txt");
    // Each slash or backslash becomes an underscore, so "../../.bashrc" keeps its dots but loses
    // every separator.
    QTest::newRow("slash") << QStringLiteral("../../.bashrc") << QStringLiteral(".._.._.bashrc");
    QTest::newRow("backslash") << QStringLiteral("..\\x.exe") << QStringLiteral(".._x.exe");
    QTest::newRow("control characters")
        << QStringLiteral("a\nb\x01\x7f") << QStringLiteral("a_b__");
    // Names of only "." or ".." map to an empty string, while "..." is kept as it is.
    QTest::newRow("dot") << QStringLiteral(".") << QString();
    QTest::newRow("dot dot") << QStringLiteral("..") << QString();
    QTest::newRow("three dots stay") << QStringLiteral("...") << QStringLiteral("...");
}

void TestTransferCommands::safeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    QCOMPARE(CTransferCommands::SafeFileName(name), safe);
}

void TestTransferCommands::upload_data()
{
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QString>("stored"); // under the server's root
    QTest::newRow("root") << QByteArray("/") << QStringLiteral("上傳 檔.bin");
    QTest::newRow("subfolder") << QByteArray("/pub") << QStringLiteral("pub/上傳 檔.bin");
}

void TestTransferCommands::upload()
{
    QFETCH(QByteArray, dir);
    QFETCH(QString, stored);
    const QString local = m_pLocal->filePath(QStringLiteral("上傳 檔.bin"));
    // 100000 random bytes, compared byte for byte after the upload.
    const QByteArray content = RandomBytes(100000);
    QVERIFY(writeFile(local, content));
    ModalScript script(local);
    // Upload blocks in its own modal windows while the script answers them; a null parent gives
    // them no owner window.
    QCOMPARE(CTransferCommands::Upload(nullptr, Login(), dir), Result::Completed);

    // The file dialog comes first, then the success box; any extra box would break this order.
    QCOMPARE(script.Seen(),
             (QStringList{QStringLiteral("file 上傳 []"), QStringLiteral("box 檔案上傳完成！")}));
    // The stored column is relative to the server root, so the "/pub" row checks pub/上傳 檔.bin.
    QCOMPARE(readFile(m_pRoot->filePath(stored)), content);
}

void TestTransferCommands::uploadCancelled()
{
    ModalScript script{QString()};
    QCOMPARE(CTransferCommands::Upload(nullptr, Login(), "/"), Result::NoTransfer);
    QCOMPARE(script.Seen(), QStringList{QStringLiteral("file 上傳 []")});
}

void TestTransferCommands::download_data()
{
    QTest::addColumn<QByteArray>("dir");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("root") << QByteArray("/") << QByteArray("a.bin") << QStringLiteral("a.bin");
    QTest::newRow("subfolder, not the login folder's namesake")
        << QByteArray("/pub") << QByteArray("a.bin") << QStringLiteral("a.bin");
    QTest::newRow("name with a backslash")
        << QByteArray("/") << QByteArray("..\\evil.bin") << QStringLiteral(".._evil.bin");
}

void TestTransferCommands::download()
{
    QFETCH(QByteArray, dir);
    QFETCH(QByteArray, name);
    QFETCH(QString, proposed);
    const QByteArray content = RandomBytes(50000);
    // mid(1) drops the leading slash of the joined remote path, so "/pub" with "a.bin" is written
    // to pub/a.bin under the root.
    QVERIFY(writeFile(m_pRoot->filePath(QString::fromUtf8(RemotePath::Join(dir, name)).mid(1)),
                      content));
    if (dir != "/")
        QVERIFY(writeFile(m_pRoot->filePath(QString::fromUtf8(name)), "the wrong file"));
    const QString local = m_pLocal->filePath(QStringLiteral("saved.bin"));
    ModalScript script(local);
    QStringList readAt;
    // The command calls this provider for the account; recording Seen inside it shows when it was
    // called.
    const auto readLogin = [&] {
        readAt = script.Seen(); // the account is read after the save dialog
        return Login();
    };
    // The proposed column shows the dialog offering the sanitised name, so "..\evil.bin" is
    // proposed as ".._evil.bin".
    QCOMPARE(CTransferCommands::Download(nullptr, readLogin, dir, name, QString::fromUtf8(name)),
             Result::Completed);

    // The bracketed part is the name proposed in the save dialog before the script typed its own
    // path.
    const QString dialogSeen = QStringLiteral("file 選擇檔案儲存位置 [%1]").arg(proposed);
    QCOMPARE(readAt, QStringList{dialogSeen});
    QCOMPARE(script.Seen(), (QStringList{dialogSeen, QStringLiteral("box 檔案下載完成")}));
    QCOMPARE(readFile(local), content);
}

void TestTransferCommands::downloadFails()
{
    const QString local = m_pLocal->filePath(QStringLiteral("saved.bin"));
    ModalScript script(local);
    // The remote file does not exist, so the transfer fails after the save location has been
    // chosen.
    QCOMPARE(
        CTransferCommands::Download(
            nullptr, [this] { return Login(); }, "/", "missing.bin", QStringLiteral("missing.bin")),
        Result::NotCompleted);
    const QStringList seen = script.Seen();
    QCOMPARE(seen.size(), 2); // the save dialog and the failure, no success box
    QVERIFY2(seen.last().startsWith(QStringLiteral("box 檔案開啟錯誤：")), qPrintable(seen.last()));
    // A failed download leaves no file at the chosen local path.
    QVERIFY(!QFileInfo::exists(local));
}

QTEST_MAIN(TestTransferCommands)
#include "tst_transfercommands.moc"
