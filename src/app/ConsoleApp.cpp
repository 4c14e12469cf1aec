#include "app/ConsoleApp.h"

#include "app/Artwork.h"
#include "console/ConsoleDlg.h"

#include <QApplication>
#include <QFileInfo>

void CConsoleApp::Configure()
{
    QCoreApplication::setOrganizationName(QLatin1String(kOrganization));
    // Renaming the program file gives it settings of its own.
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    if (!name.isEmpty())
        QCoreApplication::setApplicationName(name);
    QApplication::setWindowIcon(Artwork::AppIcon());
}

int CConsoleApp::InitInstance()
{
    CConsoleDlg dialog;
    dialog.exec();
    return 0;
}
