#pragma once

#include <QString>

#include <functional>
#include <vector>

namespace shared {

// The running processes started from the program file `path`, matched as below, in order of
// process id.
std::vector<qint64> ProcessesByPath(const QString& path);

// Ends every running process started from the program file `path`, the caller included.
// A path (it holds a "/" or a "\"; a relative one lies below the program folder) is first found
// on disk as every path of the system's files is (letter case ignored where the file exists,
// symbolic links resolved) and then matches that program file exactly; a bare file name
// matches that name in any folder, letter case ignored. A process whose program file was
// replaced or deleted on disk since it started still matches. Other users' processes are left
// alone. The caller's own process, when it matches, is ended last, so every other copy has been
// ended before: by `endOwnProcess`, which by default exits the program normally with code 0.
// True when at least one process was told to end.
bool TerminateProcessesByPath(const QString& path, const std::function<void()>& endOwnProcess);
bool TerminateProcessesByPath(const QString& path);

} // namespace shared
