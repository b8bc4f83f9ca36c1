// tessora-sheetreader: reads one spreadsheet for Tessora and answers on its standard output
// (SheetWire). Tessora starts it with the file and the limits as arguments, under an address
// space and CPU time limit of its own (readFirstSheet); whatever a file does to the libraries
// here ends this process only.
//   tessora-sheetreader <file> <max file bytes> <max part bytes> <max rows> <max columns> <max cells>

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetWire.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

bool number(const char* text, qint64& value)
{
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0)
        return false;
    value = v;
    return true;
}

bool writeAll(const QByteArray& bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace platform::sheet;
    qint64 v[5];
    if (argc != 7)
        return 2;
    for (int i = 0; i < 5; ++i)
        if (!number(argv[i + 2], v[i]) || (i >= 2 && v[i] > 0x7FFFFFFF))
            return 2;
    Limits limits;
    limits.maxFileBytes = v[0];
    limits.maxEntryBytes = v[1];
    limits.maxRows = int(v[2]);
    limits.maxColumns = int(v[3]);
    limits.maxCells = int(v[4]);
    try {
        // Left to the end of the process: freeing a large sheet cell by cell costs as much as
        // reading it, and the process ends right after the answer.
        const auto* outcome = new ReadOutcome(readFirstSheetHere(QFile::decodeName(argv[1]), limits));
        const bool written = writeAll(detail::encodeOutcome(*outcome));
        std::_Exit(written ? 0 : 1);
    } catch (const std::bad_alloc&) {
        return detail::readerOutOfMemory;
    }
}
