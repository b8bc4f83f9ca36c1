#pragma once

#include <QString>

#include <optional>

namespace platform::os {

// Each program carries its version as a marker string in its file ("TESSORA-VERSION:" followed
// by a.b.c.d), so that one program can tell another's version without running it.
class ProgramVersion
{
public:
    // This program's own version, a.b.c.d. Calling it also keeps the marker in the program file.
    static QString own();
    // The version marked in a program file; nothing when the file cannot be read or holds no
    // valid marker.
    static std::optional<QString> ofFile(const QString& path);
};

} // namespace platform::os
