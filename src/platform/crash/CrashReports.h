#pragma once

#include <QString>

namespace platform::crash {

// Makes the program leave a crash report in its program folder when it ends abnormally: an
// exception that nothing caught (std::terminate) or a fatal signal (SIGSEGV, SIGABRT, SIGFPE,
// SIGBUS, SIGILL). The report "<program>-crash-<yyyymmdd-hhmmss>-<pid>.txt" holds the time, the
// program's name and version, the cause and the stack; then the program ends as it would have
// (the signal's default action, so the exit status still tells the signal). Call once, early in
// main, from the main thread.
void installCrashReports(const QString& programName, const QString& version);

} // namespace platform::crash
