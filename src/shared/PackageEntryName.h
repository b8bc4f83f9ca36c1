#pragma once

#include <QByteArray>
#include <QStringList>

#include <optional>

namespace shared {

// The parts of a package entry's name (Windows-1252 bytes; "\" or "/" between folder parts),
// ending with the file name, when the name stays below the folder it is unpacked into.
// Nothing for an empty name, an absolute path, a drive or any ":", a "." or ".." part, an
// empty part or a control character (the bytes Windows-1252 leaves undefined count as such).
std::optional<QStringList> packageEntryPath(const QByteArray& rawName);

} // namespace shared
