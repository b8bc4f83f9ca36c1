/*
 * Turns the texts stored by prepare into a crash report file, using only fixed buffers and direct
 * system calls. write builds the file name and the header in stack Text buffers, turns the clock
 * into a calendar date by arithmetic alone, writes the header through writeAll, adds the backtrace
 * straight to the descriptor, and then renames a hidden temporary file to its final name. prepare
 * must run before write; until it does, write does nothing.
 */
#include "platform/crash/ReportWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform::crash {

namespace {

// The stack section lists at most this many frames; deeper ones are not captured.
constexpr int MaxFrames = 64;
constexpr std::size_t MaxPath = 4096;

// A fixed buffer that texts and numbers are appended to without allocating.
class Text
{
public:
    Text& add(const char* text)
    {
        while (text && *text && m_size + 1 < sizeof m_data)
            m_data[m_size++] = *text++;
        m_data[m_size] = '\0';
        return *this;
    }
    // Unsigned decimal, padded with zeros to `width` digits.
    Text& number(unsigned long long value, int width = 1)
    {
        char digits[24];
        int n = 0;
        // Digits are gathered least significant first and then copied out in reverse: for
        // number(7, 2) the array holds '7','0' and the output is "07". A value with more digits
        // than width is written in full, so 12345 with width 4 stays "12345".
        do {
            digits[n++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && n < 24);
        while (n < width && n < 24)
            digits[n++] = '0';
        while (n > 0 && m_size + 1 < sizeof m_data)
            m_data[m_size++] = digits[--n];
        m_data[m_size] = '\0';
        return *this;
    }
    Text& hex(std::uintptr_t value)
    {
        add("0x");
        // Two hex digits per byte cover the widest value, and the loop stops once value reaches
        // zero. No zero padding is added, so 0x1f prints as "0x1f".
        char digits[2 * sizeof value];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xF];
            value >>= 4;
        } while (value != 0);
        while (n > 0 && m_size + 1 < sizeof m_data)
            m_data[m_size++] = digits[--n];
        m_data[m_size] = '\0';
        return *this;
    }
    const char* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    // Sized for a folder path of up to MaxPath bytes plus the name parts. Longer texts are cut,
    // and one byte is always kept for the terminating NUL, so data() is always a C string.
    char m_data[MaxPath + 256] = {};
    std::size_t m_size = 0;
};

void writeAll(int fd, const char* data, std::size_t size)
{
    // Loops because write may store fewer bytes than asked. An interrupted call is retried, and
    // any other error or a zero-byte write drops the rest without a report.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        size -= std::size_t(written);
    }
}

void writeText(int fd, const Text& text)
{
    writeAll(fd, text.data(), text.size());
}

struct CivilTime
{
    long long year;
    unsigned month, day, hour, minute, second;
};

// Seconds since the epoch to a calendar date and time (days-to-civil of the proleptic Gregorian
// calendar), because localtime may take locks.
CivilTime civilTime(long long seconds)
{
    // Splits the time into whole days and time of day. C++ division truncates toward zero, so a
    // negative remainder is moved into the previous day: -1 gives day -1 and 86399 seconds, that
    // is 23:59:59.
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Shifts the day count so that day 0 is 0000-03-01, which starts each year in March and puts
    // leap days at its end. For seconds 0: days 719468, era 4, dayOfEra 135080, yearOfEra 369,
    // dayOfYear 306, monthIndex 10, giving day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long monthIndex = (5 * dayOfYear + 2) / 153;
    CivilTime t{};
    t.day = unsigned(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
    t.month = unsigned(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
    t.year = yearOfEra + era * 400 + (t.month <= 2 ? 1 : 0);
    t.hour = unsigned(rest / 3600);
    t.minute = unsigned(rest % 3600 / 60);
    t.second = unsigned(rest % 60);
    return t;
}

} // namespace

void ReportWriter::prepare(const char* folder, const char* program, const char* version, long utcOffsetSeconds)
{
    m_folder = folder;
    m_program = program;
    m_version = version;
    m_utcOffset = utcOffsetSeconds;
}

void ReportWriter::write(const char* cause, const char* detail, const void* address) const
{
    // Without prepare there is no folder or name to build a path from, so nothing is written.
    if (!m_folder)
        return;
    const CivilTime now = civilTime((long long)std::time(nullptr) + m_utcOffset);
    const unsigned long long pid = (unsigned long long)::getpid();

    Text name;
    name.add(m_program).add("-crash-").number((unsigned long long)now.year, 4).number(now.month, 2).number(now.day, 2)
        .add("-").number(now.hour, 2).number(now.minute, 2).number(now.second, 2).add("-").number(pid).add(".txt");
    Text finalPath;
    finalPath.add(m_folder).add("/").add(name.data());
    Text tempPath;
    // The report is written under a hidden name starting with a dot and renamed only after fsync,
    // so the final name appears only once the file is complete.
    tempPath.add(m_folder).add("/.").add(name.data()).add(".tmp");

    const int fd = ::open(tempPath.data(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // If the file cannot be created, the report is skipped without any message.
    if (fd < 0)
        return;
    Text head;
    head.add("Relatório de falha\n")
        .add("Programa: ").add(m_program).add(" ").add(m_version).add("\n")
        .add("Data: ").number(now.day, 2).add("/").number(now.month, 2).add("/").number((unsigned long long)now.year, 4)
        .add(" ").number(now.hour, 2).add(":").number(now.minute, 2).add(":").number(now.second, 2).add("\n")
        .add("Processo: ").number(pid).add("\n")
        .add("Causa: ").add(cause);
    if (detail)
        head.add(": ").add(detail);
    head.add("\n");
    if (address)
        head.add("Endereço: ").hex(reinterpret_cast<std::uintptr_t>(address)).add("\n");
    head.add("Pilha:\n");
    writeText(fd, head);

    void* frames[MaxFrames];
    // The first frames belong to the reporting code itself. backtrace_symbols_fd writes one line
    // per frame straight to the descriptor, after the header.
    const int count = ::backtrace(frames, MaxFrames);
    ::backtrace_symbols_fd(frames, count, fd);
    ::fsync(fd);
    ::close(fd);
    ::rename(tempPath.data(), finalPath.data());
}

} // namespace platform::crash
