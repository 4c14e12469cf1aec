#pragma once

#include <QByteArray>
#include <QString>

// URLs for the transfer connection. Remote names are raw bytes: every byte outside the
// unreserved set is percent-encoded, so the server gets back exactly the bytes it listed.
namespace FtpUrl {

// The host as it may appear in a URL: ASCII form for an international name, brackets for an
// IPv6 address (with or without them in the input). Empty when the text is no usable host, so
// that no typed text can change where the URL points.
QByteArray UrlHost(const QString& strHost);

// "ftp://host:port/%2F..." for an absolute path, "ftp://host:port/..." for a path relative to
// the login folder. Empty when the host is unusable.
QByteArray Build(const QString& strHost, quint16 nPort, const QByteArray& baRemotePath);

// One path segment, percent-encoded.
QByteArray EncodeSegment(const QByteArray& baSegment);

} // namespace FtpUrl
