// Transfer URLs from a remote path: whatever the bytes, the URL is plain printable ASCII, keeps
// the host it was given, and percent-decodes back to exactly the path's bytes.
#include "engine/FtpUrl.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray path(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray prefix = "ftp://127.0.0.1:2121/";
    const QByteArray url = FtpUrl::Build(QStringLiteral("127.0.0.1"), 2121, path);
    if (!url.startsWith(prefix))
        std::abort();
    for (char c : url) {
        if (c <= ' ' || c >= 0x7F)
            std::abort();
    }
    QByteArray tail = url.mid(prefix.size());
    if (path.startsWith('/')) {
        if (!tail.startsWith("%2F"))
            std::abort();
        tail = tail.mid(3);
    }
    // Separators between segments stay; each segment decodes to its own bytes.
    const QByteArray expected = path.startsWith('/') ? path.mid(1) : path;
    if (QByteArray::fromPercentEncoding(tail) != expected)
        std::abort();

    // Typed host text never moves the URL to another host or adds user information.
    const QString host = QString::fromUtf8(path.left(64));
    const QByteArray other = FtpUrl::Build(host, 21, "/x");
    if (!other.isEmpty()) {
        const QUrl parsed(QString::fromLatin1(other), QUrl::StrictMode);
        if (!parsed.isValid() || !parsed.userInfo().isEmpty() || parsed.port() != 21)
            std::abort();
    }
    return 0;
}
