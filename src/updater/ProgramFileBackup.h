#pragma once

#include "platform/os/Result.h"

namespace updater {

// Tessora's program file `tessora` and the copy `_tessora` the updater falls back on while it
// installs a new one.
class ProgramFileBackup
{
public:
    // Makes the backup a copy of the program file, with its mode, replacing a backup left by an
    // earlier run (the program file that just ran is the one to fall back on). Without a program
    // file, a backup already there stays as it is.
    static platform::os::Status make();
    // Renames the backup over the program file.
    static platform::os::Status restore();
    // At the end: a backup beside a program file is deleted; a backup without one is renamed
    // back into place.
    static void finish();
    static bool exists();
};

} // namespace updater
