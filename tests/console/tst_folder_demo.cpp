// The remote folder view against the demo server, end to end: the order, new folder, tree
// removal, names outside ASCII in both wire encodings, and refresh.
#include "DemoServer.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#include "admin/NewFolderDlg.h"
#include "app/ConsoleApp.h"
#include "console/FolderBrowser.h"
#include "console/LogModel.h"
#include "console/RenameDlg.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace FolderHelpers;

namespace {

// A file with something in it.
bool writeFile(const QString& path)
{
    // Writes the 5 bytes "data\n", which is why order() expects a size starting with "5 ".
    return TestFiles::writeFile(path, "data\n");
}

// The same password starts the server and is typed into the login field.
const QString kPassword = QStringLiteral("Folder-demo-9");

// A demo server with a window logged in to it as the administrator.
struct DemoFixture
{
    // The server is declared before the window so that it is destroyed after it, and before root,
    // which reads the server's RootDir when it is initialized.
    CDemoServer server;
    std::unique_ptr<CConsoleDlg> dlg;
    QDir root{server.RootDir()};

    bool Connect(const QString& encoding = QStringLiteral("utf-8"))
    {
        // The encoding must be set before Start, so it applies to the session the window logs in
        // to.
        server.SetEncoding(encoding);
        QString error;
        if (!server.Start(kPassword, &error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
        dlg = std::make_unique<CConsoleDlg>();
        dlg->Ftp().SetTimeout(5000);
        dlg->show();
        // The host field takes host and port together as "host:port".
        dlg->Control<QLineEdit>(IDC_HOST)->setText(
            QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
        dlg->Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
        dlg->Control<QLineEdit>(IDC_PASSWORD)->setText(kPassword);
        dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
        // IsLoggedIn is checked as soon as the click returns, so the login must finish inside the
        // click.
        dlg->Control<QPushButton>(IDC_CONNECT)->click();
        if (!dlg->Ftp().IsLoggedIn())
            qWarning("%s", qPrintable(server.StandardError()));
        return dlg->Ftp().IsLoggedIn();
    }

    // Selects the row, presses delete and answers the box; returns how many boxes showed.
    int Delete(const QString& name, QMessageBox::StandardButton answer)
    {
        select(*dlg, name);
        int boxes = 0;
        // The handler is set up before the click that opens the box, and the count lets tests
        // check that a whole tree asks only once.
        auto reply = answerModal<QMessageBox>([&](QMessageBox& box) {
            ++boxes;
            box.button(answer)->click();
        });
        dlg->Control<QPushButton>(IDC_DELETE_ENTRY)->click();
        return boxes;
    }

    void NewFolder(const QString& name)
    {
        auto reply = answerModal<CNewFolderDlg>([&](CNewFolderDlg& box) {
            box.findChild<QLineEdit*>(QStringLiteral("folderEdit"))->setText(name);
            box.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        dlg->Control<QPushButton>(IDC_NEW_FOLDER)->click();
    }

    bool LogHas(const QString& needle) const
    {
        // Scans every log row for a substring match and stops at the first hit.
        for (int i = 0; i < dlg->LogModel()->rowCount(); ++i) {
            if (dlg->LogModel()->index(i).data().toString().contains(needle))
                return true;
        }
        return false;
    }
};

// Makes a file that the server cannot delete, for as long as this object lives.
class Undeletable
{
public:
    explicit Undeletable(const QString& path) : m_strPath(path)
    {
        // Running as root, a read-only folder stops nothing, so the file is marked immutable with
        // chattr; Ready is false if chattr fails.
        if (geteuid() == 0) {
            // Permissions do not stop root; the immutable flag does.
            m_bImmutable =
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_strPath}) == 0;
            m_bReady = m_bImmutable;
        } else {
            // Otherwise the parent folder is made read-only with 0555, so no entry in it can be
            // removed, including files beside this one.
            m_strFolder = QFileInfo(path).absolutePath();
            m_bReady = ::chmod(QFile::encodeName(m_strFolder).constData(), 0555) == 0;
        }
    }
    ~Undeletable()
    {
        // The immutable flag is cleared only if it was set, and the folder is reset to 0755 only
        // on the non-root path, so the test tree can be cleaned up afterwards.
        if (m_bImmutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_strPath});
        if (!m_strFolder.isEmpty())
            ::chmod(QFile::encodeName(m_strFolder).constData(), 0755);
    }
    bool Ready() const { return m_bReady; }

private:
    QString m_strPath;
    QString m_strFolder;
    bool m_bImmutable = false;
    bool m_bReady = false;
};

} // namespace

class TestFolderDemo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void order();
    void newFolderLastUntilRefresh();
    void deleteTree_data();
    void deleteTree();
    void undeletableFileStopsRemoval();
    void nonAsciiNames_data();
    void nonAsciiNames();
    void refreshAfterTypedCwd();
    void rename_data();
    void rename();
};

void TestFolderDemo::initTestCase()
{
    CConsoleApp::Configure();
    // Clears the saved settings, so settings saved by an earlier run cannot change these tests.
    QSettings().clear();
}

void TestFolderDemo::order()
{
    DemoFixture f;
    QVERIFY(f.root.mkpath("zeta") && f.root.mkpath("Delta"));
    QVERIFY(writeFile(f.root.filePath("beta")) && writeFile(f.root.filePath("Alpha")));
    QVERIFY(f.Connect());
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/"));
    // Folders come before files, and each group is sorted without regard to case: Delta, zeta,
    // then Alpha, beta.
    QCOMPARE(names(*f.dlg), (QStringList{"Delta", "zeta", "Alpha", "beta"}));
    QVERIFY(cell(*f.dlg, "beta", CFolderModel::kSizeColumn).startsWith(QStringLiteral("5 ")));
}

void TestFolderDemo::newFolderLastUntilRefresh()
{
    DemoFixture f;
    QVERIFY(f.root.mkpath("pub"));
    QVERIFY(writeFile(f.root.filePath("readme.txt")));
    QVERIFY(f.Connect());

    f.NewFolder(QStringLiteral("aaa"));
    QVERIFY(QFileInfo(f.root.filePath("aaa")).isDir());
    // A new folder is added at the end of the list rather than sorted in.
    QCOMPARE(names(*f.dlg), (QStringList{"pub", "readme.txt", "aaa"}));

    f.dlg->Control<QPushButton>(IDC_REFRESH)->click();
    // Refresh reloads and re-sorts the list, so "aaa" moves to the top.
    QCOMPARE(names(*f.dlg), (QStringList{"aaa", "pub", "readme.txt"}));
}

void TestFolderDemo::deleteTree_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("gone");
    QTest::newRow("yes") << int(QMessageBox::Yes) << true;
    QTest::newRow("no") << int(QMessageBox::No) << false;
}

void TestFolderDemo::deleteTree()
{
    QFETCH(int, answer);
    QFETCH(bool, gone);
    DemoFixture f;
    QVERIFY(writeFile(f.root.filePath("tree/a.txt")));
    QVERIFY(writeFile(f.root.filePath("tree/sub/deep/b.txt")));
    QVERIFY(writeFile(f.root.filePath("tree/sub/c.txt")));
    QVERIFY(f.root.mkpath("tree/empty"));
    QVERIFY(writeFile(f.root.filePath("other.txt")));
    QVERIFY(f.Connect());

    // One confirmation covers the whole nested tree, including the empty and deep subfolders.
    QCOMPARE(f.Delete("tree", QMessageBox::StandardButton(answer)), 1);
    QCOMPARE(QFileInfo::exists(f.root.filePath("tree")), !gone);
    if (!gone)
        QVERIFY(QFileInfo::exists(f.root.filePath("tree/sub/deep/b.txt")));
    const QStringList rows = gone ? QStringList{"other.txt"} : QStringList{"tree", "other.txt"};
    QCOMPARE(names(*f.dlg), rows);
    QVERIFY(QFileInfo::exists(f.root.filePath("other.txt")));
}

void TestFolderDemo::undeletableFileStopsRemoval()
{
    DemoFixture f;
    QVERIFY(writeFile(f.root.filePath("tree/keep/locked.txt")));
    QVERIFY(writeFile(f.root.filePath("tree/keep/other.txt")));
    Undeletable locked(f.root.filePath("tree/keep/locked.txt"));
    if (!locked.Ready())
        QSKIP("cannot make a file undeletable here");
    QVERIFY(f.Connect());

    // The removal fails part way: the locked file and its folder remain, and the tree row stays in
    // the list.
    QCOMPARE(f.Delete("tree", QMessageBox::Yes), 1);
    QVERIFY(QFileInfo::exists(f.root.filePath("tree/keep/locked.txt")));
    QCOMPARE(names(*f.dlg), QStringList{"tree"});

    // The server is back in the folder on show: a new folder lands beside the tree.
    f.NewFolder(QStringLiteral("after"));
    QVERIFY(QFileInfo(f.root.filePath("after")).isDir());
    // The new folder did not land inside the folder where removal stopped.
    QVERIFY(!QFileInfo::exists(f.root.filePath("tree/keep/after")));
    QCOMPARE(names(*f.dlg), (QStringList{"tree", "after"}));
}

void TestFolderDemo::nonAsciiNames_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-8") << "utf-8";
    QTest::newRow("cp950") << "cp950";
}

void TestFolderDemo::nonAsciiNames()
{
    QFETCH(QString, encoding);
    DemoFixture f;
    const QString folder = QStringLiteral("上傳區");
    const QString file = QStringLiteral("報表.csv");
    QVERIFY(writeFile(f.root.filePath(folder + "/內容.txt")));
    QVERIFY(writeFile(f.root.filePath(file)));
    QVERIFY(writeFile(f.root.filePath("plain.txt")));
    QVERIFY(f.Connect(encoding));
    // The non-ASCII folder still sorts first, and the files after it are in the order the list
    // sorts them.
    QCOMPARE(names(*f.dlg), (QStringList{folder, "plain.txt", file}));

    // In and out again: the folder just left is marked.
    doubleClick(*f.dlg, folder);
    // RemoteDir holds raw wire bytes, so the expected path is built with the session's own
    // encoding; value() requires the name to be encodable.
    QCOMPARE(f.dlg->Browser()->RemoteDir(), "/" + f.dlg->Codec().Encode(folder).value());
    QCOMPARE(names(*f.dlg), (QStringList{"..", QStringLiteral("內容.txt")}));
    doubleClick(*f.dlg, "..");
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/"));
    // After going up, the row of the folder just left is selected.
    QCOMPARE(selected(*f.dlg), folder);

    QCOMPARE(f.Delete(file, QMessageBox::Yes), 1);
    QVERIFY(!QFileInfo::exists(f.root.filePath(file)));
    QCOMPARE(f.Delete(folder, QMessageBox::Yes), 1);
    QVERIFY(!QFileInfo::exists(f.root.filePath(folder)));
    QCOMPARE(names(*f.dlg), QStringList{"plain.txt"});
    QVERIFY(QFileInfo::exists(f.root.filePath("plain.txt")));

    // A new folder typed in Chinese reaches the disk under its own name.
    f.NewFolder(QStringLiteral("新資料夾"));
    QVERIFY(QFileInfo(f.root.filePath(QStringLiteral("新資料夾"))).isDir());
    // The new folder is added last, as in newFolderLastUntilRefresh.
    QCOMPARE(names(*f.dlg).last(), QStringLiteral("新資料夾"));
}

void TestFolderDemo::refreshAfterTypedCwd()
{
    DemoFixture f;
    QVERIFY(writeFile(f.root.filePath("pub/inside.txt")));
    QVERIFY(writeFile(f.root.filePath("top.txt")));
    QVERIFY(f.Connect());
    QCOMPARE(names(*f.dlg), (QStringList{"pub", "top.txt"}));

    auto* edit = f.dlg->Control<QLineEdit>(IDC_COMMAND);
    edit->setText(QStringLiteral("CWD pub"));
    // The command typed into the command line goes to the server, and the log shows its 250 reply.
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(f.LogHas(QStringLiteral("] 250")));
    // The view still shows the root until it is refreshed.
    QCOMPARE(names(*f.dlg), (QStringList{"pub", "top.txt"}));
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/"));

    f.dlg->Control<QPushButton>(IDC_REFRESH)->click();
    // Refresh picks up the server's current folder, so the view moves to /pub and shows "..".
    QCOMPARE(f.dlg->Browser()->RemoteDir(), QByteArray("/pub"));
    QCOMPARE(names(*f.dlg), (QStringList{"..", "inside.txt"}));
}

void TestFolderDemo::rename_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::newRow("utf-8") << QStringLiteral("utf-8");
    QTest::newRow("cp950") << QStringLiteral("cp950");
}

// F2 on the window's list renames on the disk and marks the row under its new name; a rename
// the server refuses shows its reply and changes nothing.
void TestFolderDemo::rename()
{
    QFETCH(QString, encoding);
    DemoFixture f;
    const QString before = QStringLiteral("舊的 報表.txt");
    const QString after = QStringLiteral("新的 報表.txt");
    QVERIFY(writeFile(f.root.filePath(before)));
    QVERIFY(f.root.mkpath(QStringLiteral("docs")));
    QVERIFY(f.Connect(encoding));
    QCOMPARE(names(*f.dlg), (QStringList{"docs", before}));

    // Returns whether the rename dialog was shown and answered after F2.
    const auto renameTo = [&](const QString& from, const QString& to) {
        select(*f.dlg, from);
        auto reply = answerModal<CRenameDlg>([&](CRenameDlg& dlg) {
            dlg.findChild<QLineEdit*>(QStringLiteral("renameEdit"))->setText(to);
            dlg.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
        });
        key(*f.dlg, Qt::Key_F2);
        return reply->answered();
    };
    QVERIFY(renameTo(before, after));
    QVERIFY(QFileInfo::exists(f.root.filePath(after)));
    QVERIFY(!QFileInfo::exists(f.root.filePath(before)));
    QCOMPARE(names(*f.dlg), (QStringList{"docs", after}));
    // After the rename, the row under its new name is selected.
    QCOMPARE(selected(*f.dlg), after);

    QString shown;
    // The box showing the server's refusal is set up before the failing rename; its text is kept
    // and the box closed.
    auto box = answerModal<QMessageBox>([&](QMessageBox& b) {
        shown = b.text();
        b.close();
    });
    // The target is in a folder that does not exist, so the server refuses the rename.
    QVERIFY(renameTo(after, QStringLiteral("no-such-folder/x.txt")));
    QVERIFY(box->answered());
    QVERIFY2(shown.contains(QStringLiteral("550")), qPrintable(shown));
    // The file keeps its name after the refusal.
    QVERIFY(QFileInfo::exists(f.root.filePath(after)));
}

// QTEST_MAIN with a GUI application, since the tests show windows and dialogs.
QTEST_MAIN(TestFolderDemo)
#include "tst_folder_demo.moc"
