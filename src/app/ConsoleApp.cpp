#include "app/ConsoleApp.h"

#include "console/ConsoleDlg.h"
#include "controls/Artwork.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void CConsoleApp::Configure()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganization));
    // Renaming the program file gives it settings of its own.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!name.isEmpty())
        QCoreApplication::setApplicationName(name);
    QApplication::setWindowIcon(Artwork::AppIcon());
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
    CConsoleDlg dialog;
    dialog.exec();
    return 0;
}
