/*
 * Path helpers built as a chain: Join uses Folder, which uses WithoutTrailingSeparators. All three
 * treat names as raw bytes, with '/' as the default separator.
 */
#include "ftp/RemotePath.h"

namespace RemotePath {

QByteArray WithoutTrailingSeparators(QByteArrayView path, char separator)
{
    while (path.size() > 1 && path.back() == separator)
        path.chop(1);
    return path.toByteArray();
}

QByteArray Folder(QByteArrayView dir)
{
    QByteArray folder = WithoutTrailingSeparators(dir);
    if (!folder.endsWith('/'))
        folder.append('/');
    return folder;
}

QByteArray Join(QByteArrayView dir, QByteArrayView name)
{
    QByteArray path = Folder(dir);
    path.append(name);
    return path;
}

} // namespace RemotePath
