// Renders the program's windows to PNG files, for looking at them without a display:
//
//     coppice_snapshot [--out DIR] [--no-demo]
//
// Runs on the offscreen platform unless QT_QPA_PLATFORM says otherwise. Settings go to a
// private test location, so the user's own stay untouched.
#include "DemoServer.h"
#include "TestCertificate.h"
#include "app/ConsoleApp.h"
#include "console/AboutDlg.h"
#include "console/CertificateDlg.h"
#include "console/ConsoleDlg.h"
#include "console/FolderBrowser.h"
#include "console/FolderModel.h"
#include "console/SecurityPrompts.h"
#include "controls/SkinListCtrl.h"
#include "res/ControlIds.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <QUuid>

#include <functional>

namespace {

QTextStream& Out()
{
    static QTextStream stream(stdout);
    return stream;
}

bool Save(QWidget& widget, const QDir& dir, const QString& name)
{
    // Long enough for the log's last batch of lines to reach the screen.
    QEventLoop settle;
    QTimer::singleShot(150, &settle, &QEventLoop::quit);
    settle.exec();
    const QString path = dir.filePath(name + QStringLiteral(".png"));
    const bool ok = widget.grab().save(path);
    Out() << (ok ? "wrote " : "failed ") << path << Qt::endl;
    return ok;
}

QSslCertificate LoadCertificate(const CTestCertificate& made)
{
    QFile file(made.CertFile());
    return file.open(QIODevice::ReadOnly) ? QSslCertificate(file.readAll()) : QSslCertificate();
}

// The trust dialog for a self-signed certificate issued for another host, and the warning for
// a certificate that differs from the one trusted before.
bool CertificateShots(const QDir& out)
{
    QTemporaryDir first;
    QTemporaryDir second;
    CTestCertificate old;
    CTestCertificate now;
    if (!old.Make(first.path(), QStringLiteral("ftp.example.com"),
                  {QStringLiteral("DNS:ftp.example.com")}) ||
        !now.Make(second.path(), QStringLiteral("ftp.example.com"),
                  {QStringLiteral("DNS:ftp.example.com")})) {
        Out() << old.Error() << now.Error() << Qt::endl;
        return false;
    }
    bool ok = true;
    {
        const CPeerCertificate peer(QStringLiteral("192.0.2.10"), 21, {LoadCertificate(now)});
        CCertificateDlg dlg(peer, {});
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-new")) && ok;
    }
    QTemporaryDir third;
    CTestCertificate expired;
    if (expired.MakeExpired(third.path(), QStringLiteral("ftp.example.com"))) {
        const CPeerCertificate peer(QStringLiteral("ftp.example.com"), 990,
                                    {LoadCertificate(expired)});
        CCertificateDlg dlg(peer, {});
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-expired")) && ok;
    } else {
        Out() << expired.Error() << Qt::endl;
        ok = false;
    }
    {
        const CPeerCertificate peer(QStringLiteral("ftp.example.com"), 21, {LoadCertificate(now)});
        CCertificateDlg dlg(peer, LoadCertificate(old).toDer());
        dlg.show();
        ok = Save(dlg, out, QStringLiteral("certificate-changed")) && ok;
    }
    return ok;
}

void Type(CConsoleDlg& dialog, int id, const QString& text)
{
    dialog.Control<QLineEdit>(id)->setText(text);
}

void Send(CConsoleDlg& dialog, const QString& command)
{
    Type(dialog, IDC_COMMAND, command);
    dialog.Control<QPushButton>(IDC_SEND)->click();
}

bool ConnectedShots(const QDir& out)
{
    CDemoServer server;
    QDir root(server.RootDir());
    root.mkpath(QStringLiteral("pub/docs"));
    root.mkpath(QStringLiteral("empty"));
    root.mkpath(QStringLiteral("上傳區"));
    root.mkpath(QStringLiteral("Backups"));
    const struct
    {
        const char* name;
        int size;
        int daysAgo;
    } files[] = {
        {"readme.txt", 1536, 3},
        {"pub/release-notes.txt", 1536, 12},
        {"報表.csv", 48213, 1},
        {"Setup-4.0.exe", 5242880, 40},
        {"access.log", 913408, 0},
        {"index.html", 7340, 8},
        {"年度預算 2025.xlsx", 20931, 200},
    };
    for (const auto& entry : files) {
        QFile file(root.filePath(QString::fromUtf8(entry.name)));
        if (!file.open(QIODevice::WriteOnly))
            continue;
        file.resize(entry.size);
        file.setFileTime(QDateTime::currentDateTime().addDays(-entry.daysAgo).addSecs(-3600),
                         QFileDevice::FileModificationTime);
    }
    const QString password = QUuid::createUuid().toString(QUuid::Id128).left(16);
    QString error;
    if (!server.Start(password, &error)) {
        Out() << error << Qt::endl;
        return false;
    }

    CConsoleDlg dialog;
    dialog.show();
    dialog.Control<QComboBox>(IDC_SECURITY)->setCurrentIndex(2); // the demo server is plain
    Type(dialog, IDC_HOST, QStringLiteral("%1:%2").arg(server.Host()).arg(server.Port()));
    Type(dialog, IDC_USER_NAME, QStringLiteral("admin"));
    Type(dialog, IDC_PASSWORD, password);
    dialog.Control<QCheckBox>(IDC_PASSIVE)->setChecked(true);
    dialog.Control<QPushButton>(IDC_CONNECT)->click();
    Send(dialog, QStringLiteral("SITE ADDUSER guest %1").arg(QStringLiteral("secret1")));
    Send(dialog, QStringLiteral("SITE LISTUSER"));
    Send(dialog, QStringLiteral("SITE WHO"));
    Send(dialog, QStringLiteral("SITE NOSUCH"));
    dialog.Browser()->ShowFolder("/empty");
    Send(dialog, QStringLiteral("STAT"));
    bool ok = Save(dialog, out, QStringLiteral("console-connected"));
    dialog.resize(dialog.size() + QSize(240, 140));
    ok = Save(dialog, out, QStringLiteral("console-enlarged")) && ok;

    // A real folder: the root with folders, files and names in Chinese, a file selected.
    dialog.resize(dialog.minimumSize());
    dialog.Browser()->ShowFolder("/");
    const CFolderModel* model = dialog.Browser()->Model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->Item(row)->m_baName == "readme.txt")
            dialog.FolderList()->SelectRow(row);
    }
    dialog.FolderList()->setFocus();
    ok = Save(dialog, out, QStringLiteral("console-folder")) && ok;
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CConsoleApp::Configure();
    QCoreApplication::setApplicationName(QStringLiteral("coppice-snapshot"));
    QStandardPaths::setTestModeEnabled(true);

    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"),
                                       QStringLiteral("Folder for the PNGs."),
                                       QStringLiteral("dir"), QStringLiteral("snapshots"));
    const QCommandLineOption noDemo(QStringLiteral("no-demo"),
                                    QStringLiteral("Skip the shots that need the demo server."));
    parser.addOptions({outOption, noDemo});
    parser.process(app);
    QDir out(parser.value(outOption));
    if (!out.mkpath(QStringLiteral("."))) {
        Out() << "cannot create " << out.path() << Qt::endl;
        return 1;
    }

    bool ok = true;
    {
        CConsoleDlg dialog;
        dialog.show();
        ok = Save(dialog, out, QStringLiteral("console-disconnected")) && ok;
    }
    {
        CAboutDlg about;
        about.show();
        ok = Save(about, out, QStringLiteral("about")) && ok;
    }
    ok = CertificateShots(out) && ok;
    {
        // The question before a password goes in clear: grabbed while it waits for an answer.
        bool saved = false;
        QTimer::singleShot(300, [&] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                saved = Save(*box, out, QStringLiteral("plain-login-question"));
                box->close();
            }
        });
        CSecurityPrompts::AllowPlainLogin(nullptr, QStringLiteral("ftp.example.com"), 21);
        ok = saved && ok;
    }
    if (!parser.isSet(noDemo))
        ok = ConnectedShots(out) && ok;
    return ok ? 0 : 1;
}
