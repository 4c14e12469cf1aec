#pragma once

#include "controls/InputDialog.h"

#include <QString>

// Asks for the name of a new remote folder; the text comes back exactly as typed.
class CNewFolderDlg : public CInputDialog
{
    Q_OBJECT

public:
    explicit CNewFolderDlg(const QString& strFolder = QString(), QWidget* parent = nullptr);

    const QString& FolderName() const { return m_strFolder; }

private:
    QString m_strFolder;
};
