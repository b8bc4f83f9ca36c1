/*
 * Runs one fuzz input through the spreadsheet reader of the chosen kind and aborts when the
 * outcome breaks its promises. The bytes go into an anonymous memory file, and its /proc/self/fd
 * path is handed to the reader, so nothing is written to disk. The outcome is first checked for
 * agreement between success, message and cells. It is then encoded, decoded again under the same
 * limits, and compared field by field and cell by cell with the original.
 */
#include "SheetFuzzEntry.h"

#include "platform/sheet/SheetReaders.h"
#include "platform/sheet/SheetWire.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Aborting rather than returning is what makes the fuzzer record a broken promise as a crash, with
// the reason printed to stderr first.
void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

// The input as a file without touching the disk: the readers (and FreeXL) open it by name.
class MemoryFile
{
public:
    // memfd_create gives a file with no name on disk, and MFD_CLOEXEC keeps the descriptor out of
    // any child process. A zero-byte input writes nothing and leaves an empty file.
    MemoryFile(const std::uint8_t* data, std::size_t size) : m_fd(::memfd_create("sheet", MFD_CLOEXEC))
    {
        require(m_fd >= 0, "memfd_create");
        std::size_t at = 0;
        // write may take fewer bytes than asked, so the loop resumes where the last call stopped;
        // a zero or negative return aborts instead of looping forever.
        while (at < size) {
            const ssize_t n = ::write(m_fd, data + at, size - at);
            require(n > 0, "write");
            at += std::size_t(n);
        }
    }
    ~MemoryFile() { ::close(m_fd); }
    // Opening this path reopens the same memory file, which lets readers that only take a file
    // name see the input.
    QString path() const { return QStringLiteral("/proc/self/fd/%1").arg(m_fd); }

private:
    int m_fd;
};

} // namespace

void fuzzSheet(SheetKind kind, const std::uint8_t* data, std::size_t size)
{
    using namespace platform::sheet;
    Limits limits;
    // Small limits keep each run quick and let modest inputs reach the limit checks: 1 MiB for the
    // file, 4 MiB for an unpacked entry, 100000 cells.
    limits.maxFileBytes = 1 << 20;
    limits.maxEntryBytes = 4 << 20;
    limits.maxCells = 100000;
    const MemoryFile file(data, size);
    ReadOutcome out;
    switch (kind) {
    case SheetKind::Xls:
        detail::readXls(file.path(), limits, out);
        break;
    case SheetKind::Xlsx:
        detail::readXlsx(file.path(), limits, out);
        break;
    case SheetKind::Csv:
        detail::readCsv(file.path(), limits, out);
        break;
    }
    if (out.ok()) {
        require(out.message.isEmpty(), "a sheet with a message");
        require(out.sheet.cellCount() <= limits.maxCells, "cells over the limit");
        // maxRows and maxColumns keep whatever Limits sets by default.
        require(out.sheet.lastRow() <= limits.maxRows && out.sheet.lastColumn() <= limits.maxColumns, "beyond the last cell");
    } else {
        require(!out.message.isEmpty(), "an error without a message");
        require(out.sheet.cellCount() == 0, "an error with cells");
    }

    ReadOutcome back;
    // The round trip uses the encoding the reader program sends, so decoding must accept any
    // outcome a reader can produce.
    require(detail::decodeOutcome(detail::encodeOutcome(out), limits, back), "answer not taken back");
    require(back.error == out.error && back.message == out.message, "error changed on the way");
    require(back.sheet.cellCount() == out.sheet.cellCount() && back.sheet.lastRow() == out.sheet.lastRow()
                && back.sheet.lastColumn() == out.sheet.lastColumn(),
            "sheet changed on the way");
    // Counts and extents already matched, so finding each original cell's text in the decoded
    // sheet shows that nothing was added or changed.
    out.sheet.forEachCell([&](int row, int column, QStringView text) {
        require(back.sheet.text(row, column) == text, "cell changed on the way");
    });
}
