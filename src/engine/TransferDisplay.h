#pragma once

#include "engine/TransferFailure.h"

#include <QByteArray>
#include <QString>

// The step a transfer has reached, for its status line.
enum class TransferStatus
{
    Resolving,  // with the host name
    Resolved,   // with the first address found
    Connecting, // with the address a socket is opened to
    Connected,  // with the server's address
    FileInfo,   // asking for the file's size
    Downloading,
    Uploading,
};

// What a running transfer shows and asks. The engine calls these on its worker thread; each
// call must have taken effect when it returns (a window carries it out on its own thread and
// lets the worker wait). TransferDone is the worker's last call, made exactly once.
class CTransferDisplay
{
public:
    enum class Replace
    {
        LocalFile, // the download's target exists
        RemoteFile // the upload's remote name exists
    };

    virtual ~CTransferDisplay() = default;

    // The step reached, with its detail where it has one (see TransferStatus).
    virtual void SetStatus(TransferStatus eStatus, const QString& strText) = 0;
    virtual void StartAnimation() = 0;
    virtual void ShowPercent(int nPercent) = 0;
    virtual void ShowSpeed(double dBytesPerMs) = 0;
    virtual void ShowTimeLeft(qint64 nSeconds, qint64 nBytesDone, qint64 nTotalSize) = 0;
    // The bytes moved so far, at every block; for a display that keeps its own pace.
    virtual void ShowBytes(qint64 nBytesDone) { Q_UNUSED(nBytesDone); }
    // True: replace it.
    virtual bool AskReplace(Replace eWhich) = 0;
    // The upload is whole on the server under baTempPath, but the server refused to rename it
    // over the target (strServerReply says why); the target is as it was. True: store onto the
    // target directly, where a cancel or failure then leaves a partial file. Not asked: no.
    virtual bool AskUploadDirectly(const QByteArray& baTempPath, const QString& strServerReply)
    {
        Q_UNUSED(baTempPath);
        Q_UNUSED(strServerReply);
        return false;
    }
    // Not failed (TransferError::None): completed, or stopped because the user cancelled.
    virtual void TransferDone(const TransferFailure& failure) = 0;
};
