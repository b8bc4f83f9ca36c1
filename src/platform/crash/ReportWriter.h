#pragma once

#include <cstdint>
#include <ctime>

namespace platform::crash {

// Writes a crash report with nothing but async-signal-safe calls (open, write, rename, close,
// backtrace_symbols_fd): it runs inside a signal handler, where the heap and locks may be
// broken. Every text is prepared before the crash.
class ReportWriter
{
public:
    // folder, program and version are kept as given (they must live as long as the process).
    // utcOffsetSeconds turns the clock's UTC time into local time for the report.
    void prepare(const char* folder, const char* program, const char* version, long utcOffsetSeconds);

    // cause and detail are plain texts; detail may be null. address is shown when not null.
    void write(const char* cause, const char* detail, const void* address) const;

private:
    const char* m_folder = nullptr;
    const char* m_program = nullptr;
    const char* m_version = nullptr;
    long m_utcOffset = 0;
};

} // namespace platform::crash
