#pragma once

#include <QByteArray>
#include <QString>

// Why a transfer did not complete. The engine names the kind; its owner words it for the user.
enum class TransferError
{
    None,              // completed, or stopped because the user cancelled
    Declined,          // the user declined to replace a file, or to upload onto it directly
    Session,           // libcurl's handles or options could not be set up
    Thread,            // the name lookup's thread could not be started
    Connect,           // name lookup, connection or login
    OpenUpload,        // the local file to upload cannot be opened
    OpenDownload,      // the local file to download into cannot be opened
    Seek,              // the local file cannot be positioned where the data starts
    OpenRemote,        // the server did not open the remote file
    LocalData,         // the local file failed while the data moved, or could not be kept
    Download,          // the download's data failed, or the server ended it
    Upload,            // the upload's data failed, or the server ended it
    RestartRefused,    // the server refused the restart command
    RestartFailed,     // the restart offset could not be used
    DataPeer,          // a data connection came from elsewhere than the server and was refused
    RenameAfterDelete, // the target was deleted to make room, and the rename still failed
    // A batch's entries:
    UnsafeName,   // the name would leave its folder or cannot be a local name; not written
    NotEncodable, // the name cannot be written in the session's encoding; not sent
    Skipped,      // the user skipped the file
    ListFolder,   // a remote folder could not be listed
    MakeFolder,   // a folder could not be made (local for a download, remote for an upload)
    TooDeep,      // folders nested deeper than a batch follows
    NotAFile,     // neither a file nor a folder (a device, a socket, a broken link)
};

// A failed or declined transfer as a value: the kind, and what libcurl, the server or the local
// file system said about it.
struct TransferFailure
{
    TransferError eError = TransferError::None;
    // libcurl's text and code, a line feed and the server's reply, or the local file's error.
    // DataPeer: the address the refused data connection came from. RenameAfterDelete: why the
    // rename failed (the server's reply, or libcurl's text).
    QString strDetail;
    // DataPeer: the server's address, where the data connection had to come from.
    QString strServerAddress;
    // RenameAfterDelete: the target, now deleted, and the temporary file the new one stays
    // under, as the server's bytes.
    QByteArray baRemotePath;
    QByteArray baTempPath;

    bool Failed() const { return eError != TransferError::None; }
};
