// Figures of the folder view: showing a 100,000-entry folder (list, fill, sort, view ready to
// paint) against curl's listing of the same folder from the same server with the same
// command, and the resident memory that showing it takes.
#include "BenchPeer.h"
#include "PyFtpServer.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/FolderModel.h"
#include "controls/SkinListCtrl.h"
#include "res/ControlIds.h"
#include "settings/SecuritySettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kEntries = 100'000;

double ResidentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// A fifth folders, the rest files, names in mixed case so that the sort has work to do.
bool MakeEntries(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QByteArray base = QFile::encodeName(folder) + '/';
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray n = QByteArray::number((i * 7919) % kEntries);
        if (i % 5 == 0) {
            if (::mkdir((base + "Folder_" + n).constData(), 0755) != 0)
                return false;
            continue;
        }
        const QByteArray name = i % 2 ? "entry_" + n + ".txt" : "Report " + n + ".DAT";
        const int fd = ::open((base + name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0)
            return false;
        ::close(fd);
    }
    return true;
}

// The view painted once, as it would be on screen.
void Paint(CConsoleDlg& dlg)
{
    QApplication::processEvents();
    dlg.FolderList()->viewport()->repaint();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("coppice-bench"));
    QStandardPaths::setTestModeEnabled(true);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QTemporaryDir root;
    if (!MakeEntries(root.filePath(QStringLiteral("folder"))) ||
        !QDir(root.path()).mkpath(QStringLiteral("small"))) {
        std::fprintf(stderr, "folder: cannot create the folder\n");
        return 1;
    }
    const QString password = BenchPeer::FreshPassword();
    CPyFtpServer server;
    if (!server.Start(root.path(), QStringLiteral("bench"), password)) {
        std::fprintf(stderr, "folder: %s\n", qPrintable(server.Error()));
        return 1;
    }
    const BenchPeer curl(root.path(), QStringLiteral("bench"), password);
    if (!curl.Ok())
        return 1;
    const QString url = QStringLiteral("ftp://127.0.0.1:%1/folder/").arg(server.Port());

    CSecuritySettings::SaveSecurity(CSecuritySettings::kPlain); // a plain server
    CConsoleDlg dlg;
    dlg.Ftp().SetTimeout(60000);
    dlg.show();
    dlg.Control<QLineEdit>(IDC_HOST)->setText(QStringLiteral("127.0.0.1:%1").arg(server.Port()));
    dlg.Control<QLineEdit>(IDC_USER_NAME)->setText(QStringLiteral("bench"));
    dlg.Control<QLineEdit>(IDC_PASSWORD)->setText(password);
    dlg.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    if (!dlg.Ftp().IsLoggedIn()) {
        std::fprintf(stderr, "folder: login failed\n");
        return 1;
    }
    const char* const verb = dlg.Ftp().UsesMlsd() ? "MLSD" : "LIST";
    std::fprintf(stderr, "show_100k: both list with %s\n", verb);
    dlg.Browser()->ShowFolder("/small");
    Paint(dlg);

    std::vector<double> ours, curls;
    double growth = 0;
    for (int round = 0; round < 5; ++round) {
        const double before = ResidentMiB();
        QElapsedTimer timer;
        timer.start();
        const bool shown = dlg.Browser()->ShowFolder("/folder");
        Paint(dlg);
        ours.push_back(timer.nsecsElapsed() / 1e6);
        if (round == 0)
            growth = ResidentMiB() - before;
        // Every entry and the ".." row.
        if (!shown || dlg.Browser()->Model()->rowCount() != kEntries + 1)
            std::fprintf(stderr, "folder: shown %d with %d rows\n", int(shown),
                         dlg.Browser()->Model()->rowCount());

        // curl lists with the same command as the console, so that both ask the same work of
        // the server.
        curls.push_back(curl.Run({QStringLiteral("-X"), QString::fromLatin1(verb),
                                  QStringLiteral("-o"), QStringLiteral("/dev/null"), url},
                                 "folder"));
    }
    // Scrolling the big view: jumps across it, each painted, as a dragged scroll bar would.
    QScrollBar* bar = dlg.FolderList()->verticalScrollBar();
    QElapsedTimer scroll;
    scroll.start();
    constexpr int kFrames = 50;
    for (int i = 1; i <= kFrames; ++i) {
        bar->setValue(int(qint64(bar->maximum()) * ((i * 37) % kFrames) / kFrames));
        dlg.FolderList()->viewport()->repaint();
    }
    std::fprintf(stderr, "show_100k: %.2f ms a scrolled frame\n",
                 scroll.nsecsElapsed() / 1e6 / kFrames);
    std::printf("show_100k_ratio %.3f\n", BenchPeer::Median(ours) / BenchPeer::Median(curls));
    std::printf("show_100k_mem_mib %.1f\n", growth);
    std::fprintf(stderr, "show_100k: ours %.0f ms, curl %.0f ms (medians)\n",
                 BenchPeer::Median(ours), BenchPeer::Median(curls));
    return 0;
}
