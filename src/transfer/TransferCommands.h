#pragma once

#include "engine/TransferRequest.h"

#include <QByteArray>
#include <QString>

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

    // A server's name as one local path component: "/", "\" and control characters become
    // "_"; "." and ".." (and an empty name) give an empty proposal.
    static QString SafeFileName(const QString& strName);
};
