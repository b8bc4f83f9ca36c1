#pragma once

#include <QString>

#include <vector>

namespace platform::os {

// A running process and the program file it was started from.
struct RunningProcess
{
    qint64 pid = 0;
    // Absolute, canonical path of the program file as the kernel knows it. When the file was
    // replaced or deleted on disk after the start, this is still the path it was started from.
    QString programFile;
    // The file at programFile is no longer the one this process runs.
    bool programReplaced = false;
};

// The processes whose program file we may read (our own user's), in order of process id.
// Kernel threads and processes of other users are left out.
std::vector<RunningProcess> listProcesses();

// Ends a process at once (as forced termination does: no clean-up in the ended process).
// False when it could not be signalled (gone already, another user's).
bool endProcess(qint64 pid);

} // namespace platform::os
