// Soak: the main window, driven as a user would, against the demo server for a while: connect,
// list, administer, make and remove a folder, download and upload a file, disconnect. In a
// quarter of the rounds the server is stopped or killed at a random moment and started again;
// in a third the upload, which mostly replaces the last round's, is cancelled at a random
// moment. Nothing may hang past its deadline, no file may be lost or left half-written (the
// uploaded one is always the old file or the whole new one), and memory must not grow. Prints
// soak_rounds, soak_failures and soak_rss_growth_mib.
#include "BenchPeer.h"
#include "DemoServer.h"
#include "FolderHelpers.h"
#include "SoakUser.h"
#include "SoakWatchdog.h"
#include "TestFiles.h"
#include "console/ConsoleDlg.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <memory>

using namespace TestFiles;

namespace {

constexpr int kTimeoutMs = 2000;
// The longest a round may take: a dozen operations, each bounded by its deadline.
constexpr qint64 kRoundLimitMs = 30 * kTimeoutMs;
const QByteArray kOldTarget = "the previous download";

double RssMib()
{
    return BenchPeer::ProcessMiB("VmRSS");
}

QByteArray Content(qsizetype size, quint32 seed = 7)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator rng(seed);
    for (char& c : bytes)
        c = char(rng.bounded(256));
    return bytes;
}

// Files that uploads left on the server under a temporary name.
QStringList TempFiles(const QString& dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".coppice-"));
}

void Click(CConsoleDlg& dlg, int id)
{
    auto* button = dlg.Control<QPushButton>(id);
    if (button->isEnabled())
        button->click();
}

} // namespace

// The offscreen platform says so for every dialog; it means nothing here.
QtMessageHandler g_fnPreviousHandler = nullptr;

void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (!message.contains(QLatin1String("propagateSizeHints")) && g_fnPreviousHandler)
        g_fnPreviousHandler(type, context, message);
}

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    g_fnPreviousHandler = qInstallMessageHandler(QuietHandler);
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 180;
    const QString password =
        QString::number(QRandomGenerator::system()->generate64(), 36) + QStringLiteral("-Soak");
    const QByteArray remoteContent = Content(2 * 1048576);
    // Each round uploads other bytes, so that the old file and the new one can be told apart.
    const qsizetype uploadSize = 4 * 1048576 + 17;
    QRandomGenerator rng(12345);

    std::unique_ptr<CDemoServer> server;
    QByteArray remoteUpload; // what the server holds as up.bin; null: none
    auto startServer = [&] {
        remoteUpload = QByteArray();
        server = std::make_unique<CDemoServer>();
        writeFile(QDir(server->RootDir()).filePath(QStringLiteral("soak.bin")), remoteContent);
        QString error;
        if (!server->Start(password, &error)) {
            std::fprintf(stderr, "soak: the demo server did not start: %s\n", qPrintable(error));
            server.reset();
        }
    };

    QTemporaryDir local;
    const QString target = local.filePath(QStringLiteral("soak.bin"));
    const QString upload = local.filePath(QStringLiteral("up.bin"));

    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    CConsoleDlg dlg;
    dlg.Ftp().SetTimeout(kTimeoutMs);
    dlg.show();
    SoakUser user;
    user.m_strDownloadPath = target;
    user.m_strUploadPath = upload;
    SoakWatchdog watchdog(std::chrono::milliseconds(2 * kRoundLimitMs));

    int rounds = 0;
    int failures = 0;
    int downloads = 0;
    int uploads = 0;
    int stops = 0;
    int cancels = 0;
    int cancelsInData = 0;
    int cancelsKeptOld = 0;    // cancelled replacing uploads that left the old file
    int cancelsReplaced = 0;   // cancelled too late: the whole new file was already in place
    qint64 lastUploadMs = 200; // a cancel lands somewhere inside an upload like the last one
    double rssAtWarmUp = 0;
    const auto fail = [&](const char* what) {
        ++failures;
        std::fprintf(stderr, "soak: round %d: %s\n", rounds, what);
    };
    qint64 lastRoundMs = 1000; // a kill lands somewhere inside a round like the one before
    QElapsedTimer total;
    total.start();
    while (total.elapsed() < seconds * 1000LL) {
        watchdog.RoundStarts(rounds);
        if (!server)
            startServer();
        if (!server)
            return 1;
        // Now and then the server goes away in the middle of whatever the window is doing.
        QTimer killer;
        killer.setSingleShot(true);
        QObject::connect(&killer, &QTimer::timeout, [&] {
            ++stops;
            if (rng.bounded(2) == 0)
                server->Kill();
            server.reset();
        });
        if (rng.bounded(4) == 0)
            killer.start(rng.bounded(0, int(qMax<qint64>(lastRoundMs, 50))));
        writeFile(target, kOldTarget);
        const QByteArray uploadContent = Content(uploadSize, quint32(rounds) + 100);
        writeFile(upload, uploadContent);
        // Half the cancels at any moment of the upload, half at a point of its data, 100%
        // included: then the server's answer or the rename is under way.
        user.CancelNextUpload(-1);
        if (rng.bounded(3) == 0) {
            if (rng.bounded(2) == 0)
                user.CancelNextUpload(rng.bounded(int(qMax<qint64>(lastUploadMs, 10))));
            else
                user.CancelNextUploadAtPercent(rng.bounded(101));
        }
        CDemoServer* const roundServer = server.get();
        const QByteArray uploadBefore = remoteUpload;
        user.m_strFolderName = QStringLiteral("soak-%1").arg(rounds);

        QElapsedTimer round;
        round.start();
        dlg.Control<QLineEdit>(IDC_HOST)->setText(
            QStringLiteral("127.0.0.1:%1").arg(server ? server->Port() : 1));
        dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("admin"));
        dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(password);
        dlg.Control<QCheckBox>(IDC_PASSIVE)->setChecked(rng.bounded(2) == 0);
        Click(dlg, IDC_CONNECT);
        for (int id : {IDC_REFRESH, IDC_LIST_USERS, IDC_LIST_ONLINE, IDC_ADD_IP, IDC_LIST_IPS,
                       IDC_DELETE_IP, IDC_NEW_FOLDER})
            Click(dlg, id);
        if (FolderHelpers::names(dlg).contains(user.m_strFolderName)) {
            FolderHelpers::select(dlg, user.m_strFolderName);
            Click(dlg, IDC_DELETE_ENTRY);
        }
        user.TakeMessages();
        if (FolderHelpers::names(dlg).contains(QStringLiteral("soak.bin"))) {
            FolderHelpers::select(dlg, QStringLiteral("soak.bin"));
            Click(dlg, IDC_DOWNLOAD);
        }
        const bool downloaded = user.TakeMessages().contains(QStringLiteral("檔案下載完成"));
        QElapsedTimer uploadTime;
        uploadTime.start();
        Click(dlg, IDC_UPLOAD);
        const bool uploaded = user.TakeMessages().contains(QStringLiteral("檔案上傳完成！"));
        if (uploaded && !user.Cancelled())
            lastUploadMs = uploadTime.elapsed();
        const QString uploadedPath =
            server ? QDir(server->RootDir()).filePath(QStringLiteral("up.bin")) : QString();
        Click(dlg, IDC_DISCONNECT);
        killer.stop();
        // Let a close that arrived after the last reply be handled before the next round.
        QCoreApplication::processEvents();

        if (round.elapsed() > kRoundLimitMs)
            fail(qPrintable(QStringLiteral("took %1 ms").arg(round.elapsed())));
        lastRoundMs = round.elapsed();
        downloads += downloaded;
        uploads += uploaded;
        const QByteArray got = readFile(target);
        if (got != (downloaded ? remoteContent : kOldTarget) &&
            !(got == remoteContent && !downloaded && !server))
            fail("the download target is neither the old file nor the whole new one");
        if (readFile(upload) != uploadContent)
            fail("the upload's source changed");
        if (QDir(local.path()).entryList(QDir::Files | QDir::Hidden).size() != 2)
            fail("a temporary file was left behind");
        if (uploaded && server && readFile(uploadedPath) != uploadContent)
            fail("an upload was reported as done but the server holds something else");
        // With the same server all round, the remote file is the old one or the whole new one,
        // and no temporary file is left.
        if (server && server.get() == roundServer) {
            const QByteArray now =
                QFile::exists(uploadedPath) ? readFile(uploadedPath) : QByteArray();
            if (now != uploadBefore && now != uploadContent)
                fail("the uploaded file is neither the old one nor the whole new one");
            if (!TempFiles(server->RootDir()).isEmpty())
                fail("an upload left its temporary file on the server");
            if (user.Cancelled() && !uploadBefore.isNull()) {
                cancelsKeptOld += now == uploadBefore;
                cancelsReplaced += now == uploadContent;
            }
            remoteUpload = now;
        }
        cancels += user.Cancelled();
        cancelsInData += user.CancelledInData();
        ++rounds;
        if (rounds == 20)
            rssAtWarmUp = RssMib();
        if (rounds % 100 == 0)
            std::fprintf(stderr, "soak: %d rounds, %.1f MiB resident\n", rounds, RssMib());
    }
    const double growth = rssAtWarmUp > 0 ? RssMib() - rssAtWarmUp : 0;
    std::fprintf(stderr, "soak: %d downloads and %d uploads done, the server stopped %d times\n",
                 downloads, uploads, stops);
    std::fprintf(stderr,
                 "soak: %d uploads cancelled (%d while the data moved); of those replacing a "
                 "file, %d kept the old one and %d had already replaced it whole\n",
                 cancels, cancelsInData, cancelsKeptOld, cancelsReplaced);
    std::printf("soak_rounds %d\n", rounds);
    std::printf("soak_failures %d\n", failures);
    std::printf("soak_rss_growth_mib %.1f\n", growth);
    return failures == 0 ? 0 : 1;
}
