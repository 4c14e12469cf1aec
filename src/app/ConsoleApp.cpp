#include "app/ConsoleApp.h"

#include "console/ConnectTarget.h"
#include "console/ConsoleDlg.h"
#include "controls/Artwork.h"
#include "controls/DialogUnits.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTextStream>
#include <QTranslator>

void CConsoleApp::Configure()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganization));
    // Renaming the program file gives it settings of its own.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!name.isEmpty())
        QCoreApplication::setApplicationName(name);
    QApplication::setWindowIcon(Artwork::AppIcon());
    // Message boxes, file dialogs and menus in the dialogs' font, not the desktop's default.
    QApplication::setFont(CDialogUnits::DialogFont());
    // Message boxes without a title of their own show this, not the file name.
    QApplication::setApplicationDisplayName(QStringLiteral("Coppice"));

    // The interface is in Traditional Chinese: dates, sizes and Qt's own texts (standard
    // buttons, file dialogs, edit menus) follow it, whatever the system locale says.
    const QLocale language(QLocale::Chinese, QLocale::TraditionalChineseScript, QLocale::Taiwan);
    QLocale::setDefault(language);
    auto* translator = new QTranslator(qApp);
    if (translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator; // Qt's texts stay in English
}

int CConsoleApp::InitInstance()
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QCoreApplication::translate("CConsoleApp", "Bramble FTP Server 4.0 遠端管理工具"));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("address"),
        QCoreApplication::translate("CConsoleApp",
                                    "要連線的伺服器，例如 ftp://admin@127.0.0.1:2121/（不含密碼）"),
        QStringLiteral("[ftp://帳號@站台:埠/資料夾]"));
    parser.process(QCoreApplication::arguments());

    CConsoleDlg dialog;
    const QStringList arguments = parser.positionalArguments();
    if (!arguments.isEmpty()) {
        const std::optional<ConnectTarget> target = ConnectTarget::FromUrl(arguments.first());
        if (!target) {
            QTextStream(stderr) << QCoreApplication::translate("CConsoleApp",
                                                               "無法解讀的伺服器位址：%1")
                                       .arg(arguments.first())
                                << Qt::endl;
            return 2;
        }
        if (target->bPasswordIgnored)
            QTextStream(stderr) << QCoreApplication::translate(
                                       "CConsoleApp",
                                       "位址中的密碼未使用：命令列的內容其他使用者看得到。"
                                       "請在視窗中輸入密碼，Coppice 會記在系統鑰匙圈。")
                                << Qt::endl;
        dialog.SetTarget(*target);
    }
    dialog.exec();
    return 0;
}
