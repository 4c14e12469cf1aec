/*
 * Opens, writes or reads, and finally keeps or drops the local file of one transfer. A download
 * from offset zero uses a new QFile when the target is absent and a QSaveFile otherwise; a
 * restarted download and an upload use a QFile. Write picks whichever is open, Commit keeps the
 * result, Discard drops what was not committed, and each failure leaves its text in m_strError.
 */
#include "engine/LocalFile.h"

#include <QFileInfo>

#include <cerrno>
#include <utility>

// Callers clear errno just before the call whose failure is noted, so a nonzero code belongs to
// that call.
void CLocalFile::NoteError(const QFileDevice& file, int nErrno)
{
    m_strError = file.errorString();
    if (nErrno != 0)
        m_strError += QStringLiteral(" (%1)").arg(nErrno);
}

CLocalFile::OpenError CLocalFile::OpenForDownload(const QString& strPath, qint64 nOffset)
{
    errno = 0;
    m_bCreated = false;
    // A symlink is excluded even when dangling, since exists() follows the link.
    if (nOffset == 0 && !QFileInfo(strPath).isSymLink() && !QFileInfo::exists(strPath)) {
        // Nothing there to keep: the file is made under its own name, and only by us (a file
        // that appeared meanwhile makes this fail, and the safe way below runs).
        auto pFile = std::make_unique<QFile>(strPath);
        if (pFile->open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            m_pFile = std::move(pFile);
            m_bCreated = true;
            return OpenError::None;
        }
        // The failed NewOnly attempt must not leave its code behind for the save file's error
        // text.
        errno = 0;
    }
    if (nOffset == 0) {
        m_pSave = std::make_unique<QSaveFile>(strPath);
        if (!m_pSave->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            NoteError(*m_pSave, errno);
            m_pSave.reset();
            return OpenError::Open;
        }
        return OpenError::None;
    }
    m_pFile = std::make_unique<QFile>(strPath);
    if (!m_pFile->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        NoteError(*m_pFile, errno);
        m_pFile.reset();
        return OpenError::Open;
    }
    errno = 0;
    // resize cuts whatever lies past the offset, or pads a shorter file with zero bytes, so
    // received data continues at exactly nOffset.
    if (!m_pFile->resize(nOffset) || !m_pFile->seek(nOffset)) {
        NoteError(*m_pFile, errno);
        m_pFile.reset();
        return OpenError::Seek;
    }
    return OpenError::None;
}

CLocalFile::OpenError CLocalFile::OpenForUpload(const QString& strPath)
{
    errno = 0;
    m_pFile = std::make_unique<QFile>(strPath);
    if (!m_pFile->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        NoteError(*m_pFile, errno);
        m_pFile.reset();
        return OpenError::Open;
    }
    return OpenError::None;
}

bool CLocalFile::Write(const char* pData, qint64 nSize)
{
    // A save file, when open, takes the writes; otherwise the plain file does.
    QFileDevice* pDevice = m_pSave ? static_cast<QFileDevice*>(m_pSave.get())
                                   : static_cast<QFileDevice*>(m_pFile.get());
    if (!pDevice)
        return false;
    errno = 0;
    if (pDevice->write(pData, nSize) == nSize)
        return true;
    NoteError(*pDevice, errno);
    return false;
}

qint64 CLocalFile::Read(char* pData, qint64 nMax)
{
    if (!m_pFile)
        return -1;
    errno = 0;
    const qint64 nRead = m_pFile->read(pData, nMax);
    if (nRead < 0)
        NoteError(*m_pFile, errno);
    return nRead;
}

bool CLocalFile::Seek(qint64 nPos)
{
    return m_pFile && m_pFile->seek(nPos);
}

qint64 CLocalFile::Size() const
{
    // Only the plain file counts: while a save file is open this is 0.
    return m_pFile ? m_pFile->size() : 0;
}

bool CLocalFile::Commit()
{
    errno = 0;
    if (m_pSave) {
        const bool bOk = m_pSave->commit();
        if (!bOk)
            NoteError(*m_pSave, errno);
        m_pSave.reset();
        return bOk;
    }
    if (m_pFile) {
        const bool bOk = m_pFile->flush();
        if (!bOk)
            NoteError(*m_pFile, errno);
        m_pFile->close();
        m_pFile.reset();
        m_bCreated = false;
        return bOk;
    }
    return true;
}

void CLocalFile::Discard()
{
    m_pSave.reset(); // an uncommitted save file removes its temporary file
    if (m_pFile) {
        m_pFile->close();
        // Only a file this download made is removed; a restarted download's file keeps what it
        // received.
        if (std::exchange(m_bCreated, false))
            m_pFile->remove();
        m_pFile.reset();
    }
}
