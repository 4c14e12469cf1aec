#include "app/ConsoleApp.h"

#include "console/ConsoleDlg.h"
#include "controls/Artwork.h"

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
