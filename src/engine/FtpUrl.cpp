#include "engine/FtpUrl.h"

#include <QHostAddress>
#include <QUrl>

namespace FtpUrl {

namespace {

// The RFC 3986 unreserved set: these bytes go into the URL as they are, every other byte is
// percent-encoded.
bool IsUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Unlike IsUnreserved, '~' is refused here.
bool IsHostNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

} // namespace

QByteArray EncodeSegment(const QByteArray& baSegment)
{
    static const char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(baSegment.size() * 3);
    for (char c : baSegment) {
        if (IsUnreserved(c)) {
            out += c;
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            // High nibble, then low nibble: byte 0xA5 becomes "%A5" and a space becomes "%20".
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

QByteArray UrlHost(const QString& strHost)
{
    QString host = strHost.trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (host.isEmpty())
        return {};
    if (host.contains(u':')) {
        const QHostAddress address(host);
        if (address.protocol() != QAbstractSocket::IPv6Protocol)
            return {};
        // A zone id is an interface name: anything else in it could end the host early.
        const QString zone = address.scopeId();
        for (QChar c : zone) {
            if (c.unicode() > 0x7F || !IsHostNameChar(char(c.unicode())))
                return {};
        }
        QByteArray text = address.toString().toLatin1();
        // A zone's '%' must itself be encoded inside a URL: "fe80::1%eth0" becomes
        // "[fe80::1%25eth0]".
        text.replace("%", "%25");
        return '[' + text + ']';
    }
    // Text without ':' (a name or IPv4 text) goes through its ASCII form, and a result starting
    // with '.' or '-' is refused.
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty() || ace.startsWith('.') || ace.startsWith('-'))
        return {};
    for (char c : ace) {
        if (!IsHostNameChar(c))
            return {};
    }
    return ace;
}

QByteArray Build(const QString& strHost, quint16 nPort, const QByteArray& baRemotePath)
{
    const QByteArray host = UrlHost(strHost);
    if (host.isEmpty())
        return {};
    QByteArray url = "ftp://" + host + ':' + QByteArray::number(nPort) + '/';
    QByteArray path = baRemotePath;
    if (path.startsWith('/')) {
        // A leading "%2F" makes the path absolute instead of relative to the login folder.
        url += "%2F";
        path.remove(0, 1);
    }
    const QList<QByteArray> segments = path.split('/');
    for (qsizetype i = 0; i < segments.size(); ++i) {
        if (i > 0)
            url += '/';
        url += EncodeSegment(segments[i]);
    }
    return url;
}

} // namespace FtpUrl
