// PASV and EPSV replies: a reply accepted always names a usable port, and a PASV host is a
// dotted quad of numbers 0-255.
#include "ftp/PasvReply.h"

#include <QHostAddress>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    const PasvReply pasv = PasvReply::ParsePasv(input);
    if (pasv.m_bValid) {
        if (pasv.m_nPort < 1 || pasv.m_nPort > 65535)
            std::abort();
        QHostAddress address;
        if (!address.setAddress(QString::fromLatin1(pasv.m_baHost)) ||
            address.protocol() != QAbstractSocket::IPv4Protocol)
            std::abort();
    }
    const PasvReply epsv = PasvReply::ParseEpsv(input);
    if (epsv.m_bValid && (epsv.m_nPort < 1 || epsv.m_nPort > 65535))
        std::abort();
    return 0;
}
