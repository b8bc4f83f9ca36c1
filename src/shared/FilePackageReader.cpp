/*
 * Reads the file package format in order from any QIODevice and hands each entry to a
 * FilePackageSink. PackageInput holds one 64 KB buffer whose unread tail is shared by the
 * fixed-size fields and by inflate, so the bytes inflate leaves after a stream's end become the
 * next entry's header. readEntries reads the count, then each entry's name length, name and size,
 * and readEntryData inflates that entry's stream. readFilePackage makes endPackage run once, both
 * when the walk ends and when it throws.
 */
#include "shared/FilePackageReader.h"

#include "shared/FilePackageError.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace shared {

namespace {

// Used both for each device read and for the inflate output buffer.
constexpr qsizetype blockSize = 64 * 1024;

FilePackageError truncated()
{
    return FilePackageError(QStringLiteral("o pacote termina antes do fim dos dados"));
}

// The package read in blocks; what inflate did not use of a block stays for the next field.
class PackageInput
{
public:
    // The buffer is sized once; m_pos and m_end mark its unread part, and both start at 0 so the
    // first refill reads.
    explicit PackageInput(QIODevice& device) : m_device(device), m_buffer(blockSize) {}

    const unsigned char* data() const { return m_buffer.data() + m_pos; }
    qsizetype available() const { return m_end - m_pos; }
    void consume(qsizetype count) { m_pos += count; }

    // Bytes still to come, or -1 when the device cannot tell.
    qint64 remaining() const
    {
        if (m_device.isSequential())
            return -1;
        // Buffered bytes plus what the device still holds: in a 100000-byte package, after one
        // 65536-byte read with 10 bytes used, this gives 65526 + 34464 = 99990.
        return available() + (m_device.size() - m_device.pos());
    }

    // Reads the next block when the current one is used up; false at the end of the package.
    bool refill()
    {
        // Reads only when the buffer is empty, so no unread byte is ever overwritten.
        if (available() > 0)
            return true;
        const qint64 got = m_device.read(reinterpret_cast<char*>(m_buffer.data()), blockSize);
        if (got < 0)
            throw FilePackageError(QStringLiteral("erro de leitura: %1").arg(m_device.errorString()));
        m_pos = 0;
        m_end = got;
        // A short read is fine; only 0 bytes means the package ended.
        return got > 0;
    }

    void readExact(char* out, qsizetype count)
    {
        while (count > 0) {
            if (!refill())
                throw truncated();
            // A field split across two blocks is joined here, one block's part at a time.
            const qsizetype part = std::min(count, available());
            std::memcpy(out, data(), static_cast<size_t>(part));
            consume(part);
            out += part;
            count -= part;
        }
    }

    qint32 readInt32()
    {
        unsigned char bytes[4];
        readExact(reinterpret_cast<char*>(bytes), 4);
        // Little-endian: bytes 01 00 00 00 give 1, and FF FF FF FF gives -1, which the callers
        // refuse.
        return static_cast<qint32>(static_cast<quint32>(bytes[0]) | static_cast<quint32>(bytes[1]) << 8
                                   | static_cast<quint32>(bytes[2]) << 16 | static_cast<quint32>(bytes[3]) << 24);
    }

private:
    QIODevice& m_device;
    std::vector<unsigned char> m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_end = 0;
};

class Inflater
{
public:
    Inflater()
    {
        if (inflateInit(&m_stream) != Z_OK)
            throw FilePackageError(QStringLiteral("memória insuficiente para descompactar"));
    }
    // inflateEnd runs on every path, throws included.
    ~Inflater() { inflateEnd(&m_stream); }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream* operator->() { return &m_stream; }
    z_stream* get() { return &m_stream; }

private:
    z_stream m_stream{};
};

// Inflates one entry's stream to its end, handing at most `size` bytes on when `accepted`.
void readEntryData(PackageInput& input, FilePackageSink& sink, bool accepted, qint32 size, qint32 entry,
                   std::vector<char>& output)
{
    // A fresh inflater per entry, since each entry is a zlib stream of its own.
    Inflater inflater;
    qint64 produced = 0;
    for (;;) {
        // The device ended before the stream did.
        if (!input.refill())
            throw truncated();
        inflater->next_in = const_cast<unsigned char*>(input.data());
        inflater->avail_in = static_cast<uInt>(input.available());
        inflater->next_out = reinterpret_cast<unsigned char*>(output.data());
        inflater->avail_out = static_cast<uInt>(output.size());
        const int rc = inflate(inflater.get(), Z_NO_FLUSH);
        // Only what inflate took is consumed, so bytes after Z_STREAM_END stay for the next
        // readInt32.
        input.consume(input.available() - inflater->avail_in);
        const qsizetype got = static_cast<qsizetype>(output.size()) - inflater->avail_out;
        if (got > 0) {
            produced += got;
            // Checked before the sink sees the block, so bytes beyond the announced size never
            // reach it.
            if (produced > size)
                throw FilePackageError(QStringLiteral("a entrada %1 tem mais bytes que os %2 anunciados").arg(entry).arg(size));
            if (accepted)
                sink.writeEntryData(output.data(), got);
        }
        if (rc == Z_STREAM_END)
            break;
        // Z_BUF_ERROR only means the block was used up: the next turn reads on.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            const QString reason = inflater->msg ? QString::fromLatin1(inflater->msg) : QString::number(rc);
            throw FilePackageError(QStringLiteral("dados compactados danificados na entrada %1 (%2)").arg(entry).arg(reason));
        }
    }
    // A stream that ends early, such as 8 bytes where the size says 10, is refused here after the
    // sink has had them.
    if (produced != size)
        throw FilePackageError(QStringLiteral("a entrada %1 tem %2 bytes em vez dos %3 anunciados").arg(entry).arg(produced).arg(size));
}

} // namespace

namespace {

void readEntries(QIODevice& package, FilePackageSink& sink)
{
    PackageInput input(package);
    std::vector<char> output(blockSize);
    const qint32 count = input.readInt32();
    if (count < 0)
        throw FilePackageError(QStringLiteral("número de arquivos inválido (%1)").arg(count));
    sink.countRead(count);

    for (qint32 entry = 1; entry <= count; ++entry) {
        const qint32 nameLength = input.readInt32();
        // Taken after the length field; -1 on a sequential device skips the next check.
        const qint64 remaining = input.remaining();
        if (nameLength < 0 || nameLength > maxPackageEntryNameLength)
            throw FilePackageError(QStringLiteral("tamanho de nome inválido (%1) na entrada %2").arg(nameLength).arg(entry));
        // Keeps an impossible length from allocating a name larger than what is left of the
        // package.
        if (remaining >= 0 && nameLength > remaining)
            throw truncated();
        QByteArray name(nameLength, Qt::Uninitialized);
        input.readExact(name.data(), nameLength);
        const qint32 size = input.readInt32();
        if (size < 0)
            throw FilePackageError(QStringLiteral("tamanho de arquivo inválido (%1) na entrada %2").arg(size).arg(entry));

        // The name goes to the sink as stored bytes, undecoded.
        const bool accepted = sink.beginEntry(name);
        // Read even when refused: only the stream's end tells where the next entry starts.
        readEntryData(input, sink, accepted, size, entry, output);
        if (accepted)
            sink.endEntry();
    }
}

} // namespace

void readFilePackage(QIODevice& package, FilePackageSink& sink)
{
    try {
        readEntries(package, sink);
    } catch (...) {
        // The entries completed before the failure still go where they belong; the failure
        // that stopped the reading is the one told.
        try {
            // An error from endPackage here is dropped so that it does not hide the reading error.
            sink.endPackage();
        } catch (...) {
        }
        throw;
    }
    // On the normal path an error from endPackage does reach the caller.
    sink.endPackage();
}

} // namespace shared
