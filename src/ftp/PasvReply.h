#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Where a passive-mode reply says the data connection waits.
struct PasvReply
{
    bool m_bValid = false;
    QByteArray m_baHost; // dotted address as the server named it (PASV only)
    int m_nPort = -1;

    // 227 Entering Passive Mode (h1,h2,h3,h4,p1,p2).
    // 227 Entering Passive Mode h1,h2,h3,h4,p1,p2     no parentheses: the whole text is split
    // Six comma-separated numbers, each 0-255 (spaces around them ignored), port not 0.
    static PasvReply ParsePasv(QByteArrayView reply);

    // 229 Entering Extended Passive Mode (|||6446|)    RFC 2428; any delimiter, port 1-65535.
    static PasvReply ParseEpsv(QByteArrayView reply);
};
