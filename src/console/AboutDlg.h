#pragma once

#include "controls/TemplateDialog.h"

// The About box: the program's name and version, and the versions of the libraries it runs on.
class CAboutDlg : public CTemplateDialog
{
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // "Coppice 1.0.0 · Qt 6.4.2 · libcurl 7.88.1 · QtKeychain 0.13.2"
    static QString VersionLine();
};
