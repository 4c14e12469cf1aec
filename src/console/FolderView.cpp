// The remote folder view of the main window.
#include "console/ConsoleDlg.h"

#include <QTreeWidget>

QByteArray CConsoleDlg::NormaliseRemoteDir(const QByteArray& path)
{
    QByteArray dir = path;
    dir.replace('\\', '/');
    while (dir.contains("//"))
        dir.replace("//", "/");
    while (dir.endsWith('/'))
        dir.chop(1);
    return dir.isEmpty() ? QByteArray("/") : dir;
}

bool CConsoleDlg::ShowFolder(const QByteArray& path)
{
    if (!m_ftp.ChangeDir(path))
        return false;
    m_strRemoteDir = NormaliseRemoteDir(path);
    m_listFolder->clear();
    const bool bListed = m_ftp.List();
    Q_UNUSED(bListed); // the entries fill the view once it can show them
    return true;
}
