/*
 * Accepts only a dotted IPv4 text of four decimal parts, with an optional :port of 0 to 65535, and
 * returns the host part without the port.
 */
#include "admin/IpAddressText.h"

#include <QStringList>

namespace IpAddressText {

std::optional<QString> HostOf(const QString& text)
{
    QString host = text;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool bOk = false;
        const uint port = text.mid(colon + 1).toUInt(&bOk);
        if (!bOk || port > 65535)
            return std::nullopt;
        host = text.left(colon);
    }
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    for (const QString& part : parts) {
        // Rejects empty parts, parts over three characters and leading zeros: "0" passes, "010"
        // does not.
        if (part.isEmpty() || part.size() > 3 || (part.size() > 1 && part.startsWith('0')))
            return std::nullopt;
        for (QChar ch : part) {
            if (ch < QLatin1Char('0') || ch > QLatin1Char('9'))
                return std::nullopt;
        }
        if (part.toInt() > 255)
            return std::nullopt;
    }
    return host;
}

} // namespace IpAddressText
