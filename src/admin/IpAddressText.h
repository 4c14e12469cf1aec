#pragma once

#include <QString>

#include <optional>

// IPv4 addresses as the server's tables write them.
namespace IpAddressText {

// The dotted address of "a.b.c.d" or "a.b.c.d:port", without the port; nothing for
// anything else. Each part is 0 to 255 without leading zeros, so the result is exactly what
// the server's address commands take.
std::optional<QString> HostOf(const QString& text);

} // namespace IpAddressText
