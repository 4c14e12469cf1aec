#pragma once

#include <QByteArray>
#include <QString>

// The server's bytes (replies, path names) as text.
namespace ServerText {

// UTF-8 when the bytes are valid UTF-8, Big5 otherwise.
QString Decode(const QByteArray& bytes);

} // namespace ServerText
