/*
 * Splits the host field into a host and a port. "host:2121" gives port 2121, "[::1]:990" gives
 * "::1" and 990, and "::1", with its several colons, stays a host on the default port. Text that
 * does not parse keeps the whole text as its host.
 */
#include "console/HostPort.h"

namespace {

// A decimal port 1-65535, or 0.
quint16 ParsePort(const QString& text)
{
    // Five characters at most, so toUInt cannot overflow; "99999" passes here and is refused by
    // the range check.
    if (text.isEmpty() || text.size() > 5)
        return 0;
    for (QChar ch : text) {
        // isDigit also accepts non-ASCII digits, which the second test rejects.
        if (!ch.isDigit() || ch.unicode() > '9')
            return 0;
    }
    const uint value = text.toUInt();
    return value >= 1 && value <= 65535 ? quint16(value) : 0;
}

} // namespace

HostPort HostPort::Parse(const QString& text)
{
    HostPort result;
    result.host = text;
    if (text.startsWith(QLatin1Char('['))) {
        const qsizetype close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return result;
        const QString rest = text.mid(close + 1);
        if (rest.isEmpty()) {
            result.host = text.mid(1, close - 1);
        } else if (rest.startsWith(QLatin1Char(':'))) {
            if (const quint16 port = ParsePort(rest.mid(1))) {
                result.host = text.mid(1, close - 1);
                result.port = port;
            }
        }
        return result;
    }
    if (text.count(QLatin1Char(':')) != 1)
        return result;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (const quint16 port = ParsePort(text.mid(colon + 1))) {
        result.host = text.left(colon);
        result.port = port;
    }
    return result;
}
