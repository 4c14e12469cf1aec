#pragma once

// Start-up of the program: names the application for its settings and runs the main window
// until it closes.
//
//     QApplication app(argc, argv);
//     CConsoleApp::Configure();
//     return CConsoleApp::InitInstance();
class CConsoleApp
{
public:
    static constexpr const char* kOrganization = "Larkspur, Inc.";

    // Organisation, application name (the executable's base name), icon, the interface's
    // locale and Qt's own translations for it.
    static void Configure();
    // Runs the main window modally; the program's exit code.
    static int InitInstance();
};
