#pragma once

#include <QString>

// The host field's text as a host and a port: "host", "host:port", "[v6]" or "[v6]:port";
// a bare IPv6 address (more than one colon) is a host. Without a valid port, 21.
struct HostPort
{
    static constexpr quint16 kDefaultPort = 21;

    QString host;
    quint16 port = kDefaultPort;

    static HostPort Parse(const QString& text);
};
