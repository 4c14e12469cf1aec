#pragma once

#include "controls/InputDialog.h"

#include <QString>

// Asks for the name of a new remote folder; the text comes back exactly as typed.
class CNewFolderDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CNewFolderDlg(QWidget* parent = nullptr);

    // Bound to the name edit; the console's folder view reads it after OK.
    QString m_strFolder;
};
