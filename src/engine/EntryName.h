#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Names of a batch's entries as they cross between the server and the local disk. A name is
// one path segment: anything that could make it reach another folder is refused, never
// repaired, so that no entry lands anywhere but beside its siblings.
namespace EntryName {

// Whether the server's bytes can be one entry's name: not empty, ".", "..", and without '/',
// '\\', a control character or a drive ("C:..."). The second byte of a Big5 character is
// part of its character, whatever its value.
bool IsSafe(QByteArrayView name);

// The local name for a server's name: decoded (UTF-8, else Big5), and on Windows its reserved
// characters and trailing dots and spaces as '_'. Nothing when the name is not safe.
std::optional<QString> LocalName(const QByteArray& serverName);

// A local name as the server's bytes: UTF-8, or Big5 for a legacy session. Nothing when the
// encoding cannot hold it or the result is not safe.
std::optional<QByteArray> ServerName(const QString& localName, bool bLegacy);

} // namespace EntryName
