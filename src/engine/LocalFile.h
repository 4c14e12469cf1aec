#pragma once

#include <QFile>
#include <QSaveFile>
#include <QString>

#include <memory>

// The local side of a transfer. A download from the start into an existing file goes into a
// temporary file beside it, which replaces it only on Commit(); a failed or cancelled download
// leaves an existing target as it was. Where no file exists, the download makes it under its
// own name and removes it again unless committed: no partial file stays either way. A download that
// restarts at an offset continues the existing file in place. An upload reads the file.
class CLocalFile
{
public:
    enum class OpenError
    {
        None,
        Open, // the file cannot be opened
        Seek  // it cannot be cut or positioned at the restart offset
    };

    OpenError OpenForDownload(const QString& strPath, qint64 nOffset);
    OpenError OpenForUpload(const QString& strPath);

    bool Write(const char* pData, qint64 nSize);
    qint64 Read(char* pData, qint64 nMax); // -1 on failure
    bool Seek(qint64 nPos);
    qint64 Size() const;

    // Download: puts the received file in place. False on failure (nothing is lost then: the
    // target is still the old one).
    bool Commit();
    // Ends without keeping anything new: a fresh download's temporary file is removed, a
    // restarted one keeps what it has received.
    void Discard();

    // The operating system's text for the last failure, with its code where there is one.
    QString ErrorText() const { return m_strError; }

private:
    void NoteError(const QFileDevice& file, int nErrno);

    std::unique_ptr<QSaveFile> m_pSave;
    std::unique_ptr<QFile> m_pFile;
    bool m_bCreated = false; // m_pFile was made by this download, and goes unless committed
    QString m_strError;
};
