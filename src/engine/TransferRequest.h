#pragma once

#include "ftp/FtpSecurity.h"

#include <QByteArray>
#include <QString>

// The account a transfer logs in with: the console's connection fields.
struct TransferLogin
{
    QString strHost; // name or address, without the port
    quint16 nPort = 21;
    QString strUserName; // empty: anonymous login
    QString strPassword;
    bool bPassive = false;
    FtpSecurity eSecurity = FtpSecurity::Plain;
    // "sha256//" and the base64 hash of the one public key to accept, for a certificate the
    // user trusted; empty: whatever the system trusts for the host.
    QByteArray baPinnedKey;
};

// How a transfer reaches the server.
struct TransferProxy
{
    enum class Kind
    {
        Direct,      // no proxy, whatever the environment says
        Environment, // libcurl's proxy environment variables (ftp_proxy, all_proxy...)
        Named        // the proxy strAddress
    };
    Kind eKind = Kind::Direct;
    QString strAddress; // Named only
};

// One upload or download, handed whole from the command to the progress dialog and on to the
// engine. The defaults are those every transfer starts from.
struct TransferRequest
{
    TransferLogin login;
    bool bDownload = true;    // false: upload
    QByteArray baRemotePath;  // the server's bytes; absolute, or relative to the login
    QString strRemoteDisplay; // the remote path as shown; empty: decoded from the bytes
    QString strLocalPath;
    bool bBinary = true;
    bool bPromptReplace = true; // ask before replacing an existing target
    TransferProxy proxy;
    // Bytes per millisecond; 0 or less: no limit.
    double dMaxRate = 0.0;
    // Nonzero: restart there (REST), continuing the local file, or for an upload the remote
    // one (APPE).
    quint64 nResumeOffset = 0;
    // What a listing the caller holds already says: the download's size (-1: ask the server),
    // and whether the upload's target exists. An upload to a name known to be free goes
    // straight to it (nothing there to keep); a cancel or failure deletes what it stored.
    qint64 nKnownSize = -1;
    enum class Target
    {
        Unknown,
        Absent,
        Present
    };
    Target eTarget = Target::Unknown;
    // TLS 1.2 at most. Uploads one after another over one connection need it with servers that
    // take each TLS 1.3 ticket once: the data connection of an upload is never read, so the
    // fresh ticket the server sends on it is never seen, and the next one offers a spent one.
    bool bTls12Only = false;
    // For name, connection and login together.
    quint32 nConnectTimeoutMs = 150000;
};
