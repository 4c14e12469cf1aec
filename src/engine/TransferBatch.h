#pragma once

#include "engine/TransferRequest.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One entry of the remote folder view that a download batch starts from.
struct BatchEntry
{
    QByteArray baName; // the listed bytes, inside TransferBatch::baRemoteDir
    bool bFolder = false;
    qint64 nSize = -1; // the listed size; -1: not known
};

// Many files and folders moved as one batch over one connection, handed whole from the command
// to the batch dialog and on to CBatchEngine.
//
// Download: the entries of baRemoteDir go into the local folder strLocalDir; folders come whole.
// Upload: the local files and folders of localPaths go into baRemoteDir; folders are made on
// the server as needed.
struct TransferBatch
{
    TransferLogin login;
    TransferProxy proxy;
    bool bDownload = true;
    bool bBinary = true;
    bool bPromptReplace = true; // ask before replacing an existing target
    // The session speaks Big5: upload names go out in Big5, else UTF-8. Names the encoding
    // cannot hold are skipped, never sent with characters replaced.
    bool bLegacyNames = false;
    // The session's own encoder for upload names, if it has one (called on the worker thread,
    // so it must be safe there); it takes precedence over bLegacyNames.
    std::function<std::optional<QByteArray>(const QString&)> fnEncodeName;
    QByteArray baRemoteDir;
    QString strLocalDir;             // download only
    QList<BatchEntry> remoteEntries; // download only
    QStringList localPaths;          // upload only: absolute paths of files and folders
    quint32 nConnectTimeoutMs = 150000;
};
