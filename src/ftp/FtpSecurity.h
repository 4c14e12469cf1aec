#pragma once

// How a session protects itself; the stored setting keeps these numbers.
enum class FtpSecurity
{
    RequireTls = 0,     // AUTH TLS or no session; nothing secret goes out in clear
    TlsIfAvailable = 1, // AUTH TLS when the server offers it, plain FTP when it refuses
    Plain = 2           // never encrypted
};
