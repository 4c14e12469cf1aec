#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Remote paths as the server's bytes: nothing here decodes or re-encodes a name.
namespace RemotePath {

// The path without the separators at its end. A path of separators only keeps one: the root
// stays the root. An empty path stays empty.
//   /pub//        /pub
//   ///           /
//   C:\pub\       C:\pub      (separator '\\')
QByteArray WithoutTrailingSeparators(QByteArrayView path, char separator = '/');

// The folder as a name is appended to it: one '/' at its end, so that the root and an empty
// path both give "/".
//   /pub          /pub/
//   /pub//        /pub/
//   (empty)       /
QByteArray Folder(QByteArrayView dir);

// The name inside the folder dir: Folder(dir) + name.
QByteArray Join(QByteArrayView dir, QByteArrayView name);

} // namespace RemotePath
