#pragma once

#include <QByteArray>

class QIODevice;

namespace shared {

// Receives the entries of a file package as readFilePackage walks it.
class FilePackageSink
{
public:
    virtual ~FilePackageSink() = default;
    // Once the number of entries was read, before the first one.
    virtual void countRead(qint32 /*count*/) {}
    // Before an entry's data, with its name as stored. False: the entry's stream is still
    // checked and read past, but nothing of it reaches the sink.
    virtual bool beginEntry(const QByteArray& rawName) = 0;
    virtual void writeEntryData(const char* data, qsizetype length) = 0;
    // After the entry's stream ended, checked, with exactly its announced size.
    virtual void endEntry() = 0;
    // After the last entry, and when the reading stops on an error (before the error goes on):
    // the entries completed so far are all there is.
    virtual void endPackage() {}
};

// The longest entry name accepted, in bytes (a relative path of a few folders).
inline constexpr qint32 maxPackageEntryNameLength = 1024;

// Walks a file package from the device's current position, in blocks of 64 KB, handing each
// entry to the sink and going on right after each zlib stream (any valid zlib header is
// accepted). Throws FilePackageError on a truncated or damaged package, an impossible field
// (negative count or size, a name length over the cap or past the end) or a stream that yields
// more or fewer bytes than its size field; entries completed before stay with the sink.
void readFilePackage(QIODevice& package, FilePackageSink& sink);

} // namespace shared
