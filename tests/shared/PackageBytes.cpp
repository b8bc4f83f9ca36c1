/*
 * Builds reference packages with zlib directly and parses packages back, so the tests never depend
 * on the code they test. Entries are laid out as name length, name, data size and one zlib stream;
 * a package is a count followed by its entries. All integers are 4-byte little-endian values.
 * readAll walks that layout, letting uncompress2 report how many input bytes each stream used.
 * Parsing faults become gtest failures, except truncated integer fields, which throw.
 */
#include "PackageBytes.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <zlib.h>

namespace package_bytes {

// The low byte comes first, so 5 becomes the bytes 05 00 00 00.
QByteArray int32le(qint32 value)
{
    // Converting to unsigned first makes the right shifts well defined for negative values.
    const auto u = static_cast<quint32>(value);
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return out;
}

QByteArray zlibStream(const QByteArray& data, int level, int windowBits)
{
    // Zero-initialising the stream leaves zalloc, zfree and opaque null, so zlib uses its default
    // allocator.
    z_stream s{};
    if (deflateInit2(&s, level, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound gives the worst-case output size, so a single deflate call with Z_FINISH has
    // room to finish the stream.
    QByteArray out(static_cast<qsizetype>(deflateBound(&s, static_cast<uLong>(data.size()))), '\0');
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = reinterpret_cast<Bytef*>(out.data());
    s.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&s, Z_FINISH);
    // The buffer is trimmed to the bytes actually written, and the stream is freed before any
    // throw.
    out.resize(static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

QByteArray entry(const QByteArray& name, const QByteArray& data, int level, int windowBits)
{
    return int32le(static_cast<qint32>(name.size())) + name + int32le(static_cast<qint32>(data.size()))
           + zlibStream(data, level, windowBits);
}

QByteArray package(const std::vector<QByteArray>& entries)
{
    QByteArray out = int32le(static_cast<qint32>(entries.size()));
    for (const QByteArray& e : entries)
        out += e;
    return out;
}

namespace {
// Reads a little-endian int32 at pos and moves pos past it. It throws when fewer than four bytes
// remain, and pos then stays where it was.
qint32 takeInt32(const QByteArray& bytes, qsizetype& pos)
{
    if (pos + 4 > bytes.size())
        throw std::runtime_error("truncated field");
    quint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<quint32>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    pos += 4;
    return static_cast<qint32>(u);
}
} // namespace

std::vector<Entry> readAll(const QByteArray& package)
{
    std::vector<Entry> entries;
    qsizetype pos = 0;
    const qint32 count = takeInt32(package, pos);
    for (qint32 i = 0; i < count; ++i) {
        Entry e;
        const qint32 nameLength = takeInt32(package, pos);
        e.name = package.mid(pos, nameLength);
        pos += nameLength;
        const qint32 size = takeInt32(package, pos);
        // produced starts as the room's capacity, which is the declared size plus one. uncompress2
        // replaces it with the number of bytes it wrote.
        uLongf produced = static_cast<uLongf>(size) + 1;
        // used starts as every byte left in the package. uncompress2 replaces it with the number
        // of bytes the stream consumed.
        uLong used = static_cast<uLong>(package.size() - pos);
        // uncompress2 wants room for one byte more than it writes to tell a complete stream.
        QByteArray room(size + 1, '\0');
        const int rc = uncompress2(reinterpret_cast<Bytef*>(room.data()), &produced,
                                   reinterpret_cast<const Bytef*>(package.constData() + pos), &used);
        EXPECT_EQ(rc, Z_OK) << "entry " << i;
        // The stream must inflate to exactly the size the entry declares.
        EXPECT_EQ(produced, static_cast<uLongf>(size)) << "entry " << i;
        e.data = room.left(size);
        // The next entry starts right after the bytes this stream consumed.
        pos += static_cast<qsizetype>(used);
        entries.push_back(std::move(e));
    }
    EXPECT_EQ(pos, package.size()) << "bytes after the last entry";
    return entries;
}

QByteArray noise(qsizetype size, quint32 seed)
{
    QByteArray out(size, '\0');
    // This is a 32-bit xorshift with shifts 13, 17 and 5. A zero seed is replaced by 1, since an
    // all-zero state would stay zero forever.
    quint32 x = seed ? seed : 1;
    for (qsizetype i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each step keeps only the low byte of the state.
        out[i] = static_cast<char>(x & 0xFF);
    }
    return out;
}

} // namespace package_bytes
