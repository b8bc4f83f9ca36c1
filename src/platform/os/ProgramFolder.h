#pragma once

#include <QString>

namespace platform::os {

// The folder of the running program file. Every path of the system's own files is relative
// to it. Tests (and only tests) point it elsewhere with setOverride.
class ProgramFolder
{
public:
    // Absolute path without a trailing separator.
    static QString path();
    // Absolute path of the running program file (resolved from /proc/self/exe), also after the
    // file was replaced on disk.
    static QString programFile();
    // An empty path goes back to the running program's own folder.
    static void setOverride(const QString& folder);
};

} // namespace platform::os
