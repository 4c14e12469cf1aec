#pragma once

#include "admin/InputDialog.h"

#include <QString>

// Asks for the name of a new remote folder; the text comes back exactly as typed.
class CNewFolderDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CNewFolderDlg(QWidget* parent = nullptr);

    void WriteControls() override;
    void ReadControls() override;

    QString m_strFolder;
};
