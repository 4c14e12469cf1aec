#pragma once

#include "engine/TransferBatch.h"
#include "engine/TransferRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

// The upload and download commands of the main window. Each asks for the local side with a file
// dialog, runs a transfer dialog modally over a connection of its own and reports success; the
// transfer dialog shows every failure itself.
class CTransferCommands
{
public:
    enum class Result
    {
        NoTransfer,  // the file dialog was cancelled
        Completed,   // the success box was shown
        NotCompleted // failed, cancelled or a replacement declined
    };

    // Upload: "上傳" open dialog, then the file goes into the folder baRemoteDir under its own
    // name, encoded for the server by fnEncodeName (UTF-8 when empty). A name it cannot encode
    // (it says why to the user) uploads nothing. Unless the result is NoTransfer, the caller
    // lists the folder again, whatever the result, so that a partly stored file shows.
    using NameEncoder = std::function<std::optional<QByteArray>(const QString&)>;
    static Result Upload(QWidget* pParent, const TransferLogin& login,
                         const QByteArray& baRemoteDir, const NameEncoder& fnEncodeName = {});

    // Download of one file entry (the caller navigates instead for a folder or ".."): the
    // "選擇檔案儲存位置" save dialog proposes a safe form of the name; then fnReadLogin is
    // asked for the account (the console reads its fields at that point) and the file baName
    // in the folder baRemoteDir comes down.
    static Result Download(QWidget* pParent, const std::function<TransferLogin()>& fnReadLogin,
                           const QByteArray& baRemoteDir, const QByteArray& baName,
                           const QString& strDisplayName);

    // Batches: many files and folders through one batch dialog over one connection. At the end
    // a box says how many files came across when all did; otherwise the summary says what was
    // done, skipped and failed, and why (a batch that could not connect shows only why).
    // Unless the result is NoTransfer, the caller lists the remote folder again. bLegacyNames:
    // the session speaks Big5 (see TransferBatch).
    //
    // Download of the entries of the folder baRemoteDir, folders whole: the "選擇下載資料夾"
    // folder dialog (starting at, and remembering, the last folder used), then fnReadLogin is
    // asked for the account and the batch runs. "." and ".." entries are left out; nothing
    // left, or the folder dialog cancelled: NoTransfer.
    static Result DownloadBatch(QWidget* pParent, const std::function<TransferLogin()>& fnReadLogin,
                                const QByteArray& baRemoteDir, const QList<BatchEntry>& entries,
                                bool bLegacyNames);
    // Upload of the local files and folders localPaths (a drop, say) into baRemoteDir, without
    // a file dialog; an empty list is NoTransfer.
    static Result UploadBatch(QWidget* pParent, const TransferLogin& login,
                              const QByteArray& baRemoteDir, const QStringList& localPaths,
                              bool bLegacyNames);
    // The "上傳" open dialog with several files selectable, then UploadBatch.
    static Result UploadFiles(QWidget* pParent, const TransferLogin& login,
                              const QByteArray& baRemoteDir, bool bLegacyNames);
    // The "選擇上傳資料夾" folder dialog, then UploadBatch of that folder, whole.
    static Result UploadFolder(QWidget* pParent, const TransferLogin& login,
                               const QByteArray& baRemoteDir, bool bLegacyNames);

    // A server's name as one local path component: "/", "\" and control characters become
    // "_"; "." and ".." (and an empty name) give an empty proposal.
    static QString SafeFileName(const QString& strName);
};
