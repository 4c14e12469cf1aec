// Three secrets go through the main window against the demo server: the login password, an
// account's password in the account editor, and a new administrator password. A file is
// downloaded and uploaded with the login. None of them may be found in the log, in the
// program's own messages, in any file the program wrote, or in any process's arguments; the
// password in use, the new one once the server took it, must be in the keyring, where the
// window remembers it.
#include "DemoServer.h"
#include "DialogAnswers.h"
#include "FolderHelpers.h"
#include "ModalAnswer.h"
#include "TestFiles.h"
#include "TransferAnswers.h"
#include "app/ConsoleApp.h"
#include "console/ConsoleDlg.h"
#include "console/LogModel.h"
#include "res/ControlIds.h"
#include "settings/Keyring.h"
#include "settings/SecuritySettings.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

using namespace TestFiles;

namespace {

QString Sentinel(const char* role)
{
    return QStringLiteral("Sentinel-%1-%2")
        .arg(QLatin1String(role), QUuid::createUuid().toString(QUuid::Id128).left(10));
}

// Every form a secret could be written in: as typed, and as the bytes of a few encodings.
QByteArrayList Forms(const QString& secret)
{
    return {secret.toUtf8(), secret.toLatin1().toBase64(), secret.toLatin1().toHex(),
            QByteArray(reinterpret_cast<const char*>(secret.utf16()), secret.size() * 2)};
}

// "where: form" for each place under `root` that holds one of the secrets.
QStringList FilesHolding(const QString& root, const QStringList& secrets)
{
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        for (const QString& secret : secrets) {
            for (const QByteArray& form : Forms(secret)) {
                if (bytes.contains(form))
                    found << path + QStringLiteral(": ") + QString::fromLatin1(form);
            }
        }
    }
    return found;
}

QStringList ProcessArgumentsHolding(const QStringList& secrets)
{
    QStringList found;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& pid : pids) {
        if (pid.toInt() <= 0)
            continue;
        const QByteArray args = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
        for (const QString& secret : secrets) {
            if (args.contains(secret.toUtf8()))
                found << pid + QStringLiteral(": ") + QString::fromUtf8(args).replace('\0', ' ');
        }
    }
    return found;
}

// Everything the program says through Qt's message handler while the test runs.
QStringList g_messages;
QtMessageHandler g_fnPreviousHandler = nullptr;

void KeepMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_messages.append(message);
    if (g_fnPreviousHandler)
        g_fnPreviousHandler(type, context, message);
}

} // namespace

// Runs against a keyring daemon of its own (see with-keyring.sh).
class TestSecretSweep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void sweep();
};

void TestSecretSweep::initTestCase()
{
    g_fnPreviousHandler = qInstallMessageHandler(KeepMessage);
    CConsoleApp::Configure();
    QSettings().clear();
}

void TestSecretSweep::sweep()
{
    const QString login = Sentinel("login");
    const QString account = Sentinel("account");
    const QString renewed = Sentinel("renewed");
    const QStringList secrets{login, account, renewed};

    CDemoServer server;
    QVERIFY(writeFile(QDir(server.RootDir()).filePath(QStringLiteral("report.txt")), "report\n"));
    QString error;
    QVERIFY2(server.Start(login, &error), qPrintable(error));
    QTemporaryDir local;
    QVERIFY(local.isValid());

    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    auto dlg = std::make_unique<CConsoleDlg>();
    dlg->Ftp().SetTimeout(5000);
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    dlg->Control<QLineEdit>(IDC_HOST)->setText(
        QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    dlg->Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
    auto* password = dlg->Control<QLineEdit>(IDC_PASSWORD);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    password->clear();
    QTest::keyClicks(password, login);
    dlg->Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dlg->Control<QPushButton>(IDC_CONNECT)->click();
    QVERIFY(dlg->Ftp().IsLoggedIn());

    // The account editor: a new account with its own password.
    {
        auto answer = answerModal<QDialog>(
            fillAccount(QStringLiteral("sweeper"), account, QStringLiteral("/"), {IDC_ALLOW_LIST}));
        dlg->Control<QPushButton>(IDC_ADD_USER)->click();
        QVERIFY(answer->answered());
    }

    // A download and an upload, which log in again with the window's password.
    QStringList argumentsMidway;
    const auto transfer = [&](int button, const QString& path) {
        // Every process as it stands at the end of a transfer, the window still busy.
        TransferAnswers answers(path, [&] { argumentsMidway << ProcessArgumentsHolding(secrets); });
        dlg->Control<QPushButton>(button)->click();
        return answers.fileAnswered() ? answers.texts().value(0) : QStringLiteral("no file dialog");
    };
    FolderHelpers::select(*dlg, QStringLiteral("report.txt"));
    const QString saved = local.filePath(QStringLiteral("report.txt"));
    QCOMPARE(transfer(IDC_DOWNLOAD, saved), QStringLiteral("檔案下載完成"));
    QCOMPARE(readFile(saved), QByteArray("report\n"));
    QVERIFY(writeFile(local.filePath(QStringLiteral("back.txt")), "back\n"));
    QCOMPARE(transfer(IDC_UPLOAD, local.filePath(QStringLiteral("back.txt"))),
             QStringLiteral("檔案上傳完成！"));

    // A new administrator password.
    {
        auto answer = answerModal<QDialog>(typeNewPassword(renewed));
        dlg->Control<QPushButton>(IDC_CHANGE_PASSWORD)->click();
        QVERIFY(answer->answered());
    }
    QVERIFY(dlg->Control<QLineEdit>(IDC_COMMAND)->text().isEmpty());

    // The secrets did their work: the account and the new password log in.
    CFtpClient probe;
    probe.SetTimeout(5000);
    QVERIFY(
        probe.Login(server.Host(), QByteArray("sweeper"), account.toUtf8(), server.Port(), true));
    probe.Logout();
    QVERIFY(probe.Login(server.Host(), QByteArray("admin"), renewed.toUtf8(), server.Port(), true));
    probe.Logout();

    QStringList log;
    for (int i = 0; i < dlg->LogModel()->rowCount(); ++i)
        log << dlg->LogModel()->index(i).data().toString();
    QVERIFY(log.size() > 20);
    dlg->Control<QPushButton>(IDC_DISCONNECT)->click();
    dlg.reset();
    QSettings().sync();

    for (const QString& line : log) {
        for (const QString& secret : secrets)
            QVERIFY2(!line.contains(secret), qPrintable(line));
    }
    // Every command that carried a secret is in the log, masked.
    QVERIFY(log.filter(QStringLiteral("SITE ADDUSER sweeper *")).size() == 1);
    QVERIFY(log.filter(QStringLiteral("SITE PSWD *")).size() == 1);
    QVERIFY(log.filter(QStringLiteral("PASS *")).size() >= 1);

    QStringList places{QSettings().fileName()};
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        if (qEnvironmentVariableIsSet(variable))
            places << qEnvironmentVariable(variable);
    }
    for (auto location : {QStandardPaths::AppConfigLocation, QStandardPaths::AppDataLocation,
                          QStandardPaths::CacheLocation, QStandardPaths::RuntimeLocation})
        places << QStandardPaths::writableLocation(location);
    places << local.path() << server.RootDir();
    QVERIFY(QFile::exists(QSettings().fileName()));
    for (const QString& place : places) {
        const QStringList found = QFileInfo(place).isDir()
                                      ? FilesHolding(place, secrets)
                                      : FilesHolding(QFileInfo(place).path(), secrets);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
    const QStringList arguments = argumentsMidway + ProcessArgumentsHolding(secrets);
    QVERIFY2(arguments.isEmpty(), qPrintable(arguments.join(u'\n')));
    for (const QString& message : std::as_const(g_messages)) {
        for (const QString& secret : secrets)
            QVERIFY2(!message.contains(secret), qPrintable(message));
    }

    // The server's own log masks them too.
    for (const QString& secret : secrets)
        QVERIFY2(!server.StandardError().contains(secret), qPrintable(server.StandardError()));

    // Remembered only where it is kept safe.
    QString kept;
    QCOMPARE(CKeyring(CSettingsStore::KeyringService())
                 .Read(QLatin1String(CSettingsStore::kPasswordKey), kept),
             CKeyring::Result::Ok);
    QCOMPARE(kept, renewed);
}

QTEST_MAIN(TestSecretSweep)
#include "tst_secretsweep.moc"
