// tessora-sheetreader: reads one spreadsheet for Tessora and answers on its standard output
// (SheetWire). Tessora starts it with the file and the limits as arguments, under an address
// space and CPU time limit of its own (readFirstSheet); whatever a file does to the libraries
// here ends this process only.
//   tessora-sheetreader <file> <max file bytes> <max part bytes> <max rows> <max columns> <max cells>

#include "platform/sheet/Sheet.h"
#include "platform/sheet/SheetWire.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <sys/uio.h>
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

// The answer's parts in as many writes as the pipe takes, straight from where they lie.
bool writeAll(const platform::sheet::detail::Answer& answer)
{
    const auto parts = answer.parts();
    std::array<iovec, parts.size()> left{};
    for (size_t i = 0; i < parts.size(); ++i)
        left[i] = iovec{const_cast<char*>(parts[i].data), parts[i].size};
    size_t first = 0;
    while (first < left.size()) {
        if (left[first].iov_len == 0) {
            ++first;
            continue;
        }
        const ssize_t n = ::writev(STDOUT_FILENO, &left[first], int(left.size() - first));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (size_t written = size_t(n); written > 0;) {
            const size_t step = std::min(written, left[first].iov_len);
            left[first].iov_base = static_cast<char*>(left[first].iov_base) + step;
            left[first].iov_len -= step;
            written -= step;
            if (left[first].iov_len == 0)
                ++first;
        }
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
        const bool written = writeAll(detail::Answer(*outcome));
        std::_Exit(written ? 0 : 1);
    } catch (const std::bad_alloc&) {
        return detail::readerOutOfMemory;
    }
}
