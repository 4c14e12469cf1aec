#pragma once

#include <QByteArray>
#include <QtGlobal>

// One remote directory entry, as parsed from a listing line.
struct FtpFileInfo
{
    static constexpr quint8 kDirectory = 0x10;

    qint64 m_ctime = 0; // seconds since 1970, from the listed local date
    qint64 m_mtime = 0;
    qint64 m_atime = 0;
    qint64 m_size = 0;
    quint8 m_attribute = 0;  // kDirectory or 0
    QByteArray m_szFullName; // exact bytes of the listed name

    bool IsDirectory() const { return (m_attribute & kDirectory) != 0; }
};
