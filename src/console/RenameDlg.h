#pragma once

#include "controls/InputDialog.h"

#include <QString>

// Asks for the new name of a remote file or folder. It starts with the current name, the
// part before a file's extension selected, and refuses an empty name; otherwise the text
// comes back exactly as typed.
class CRenameDlg : public CInputDialog
{
    Q_OBJECT

public:
    CRenameDlg(const QString& strName, bool bFolder, QWidget* parent = nullptr);

    const QString& NewName() const { return m_strName; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QString m_strName;
    bool m_bFolder;
};
