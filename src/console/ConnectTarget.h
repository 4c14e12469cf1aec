#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Where to connect, from an address such as "ftp://admin@127.0.0.1:2121/pub" given on the
// command line: the host field's text ("127.0.0.1:2121"), the account, and the folder to open.
// A password in the address is never used (a command line is visible to every user of the
// machine); bPasswordIgnored says one was there.
struct ConnectTarget
{
    QString strHost;
    QString strUserName; // empty: keep the remembered one
    QByteArray baFolder; // percent-decoded bytes; empty: the folder the server starts in
    bool bPasswordIgnored = false;

    // Nothing when the text is not an ftp:// address with a host.
    static std::optional<ConnectTarget> FromUrl(const QString& text);
};
