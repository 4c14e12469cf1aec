/*
 * Creates the application, configures it and runs the main window.
 */
#include "app/ConsoleApp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CConsoleApp::Configure();
    return CConsoleApp::InitInstance();
}
