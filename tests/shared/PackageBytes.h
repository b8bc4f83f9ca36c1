#pragma once

#include "support/TempProgramFolder.h"

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Packages built and read with zlib's one-call functions, independently of the code under test.
namespace package_bytes {

QByteArray int32le(qint32 value);
// One zlib stream of `data`, made by deflateInit2 with the given level and window bits.
QByteArray zlibStream(const QByteArray& data, int level = 9, int windowBits = 15);
// One entry: name length, name, size, stream.
QByteArray entry(const QByteArray& name, const QByteArray& data, int level = 9, int windowBits = 15);
QByteArray package(const std::vector<QByteArray>& entries);

struct Entry
{
    QByteArray name;
    QByteArray data;
};
// Reads a whole package with uncompress2 (which tells how much of the input each stream used).
// Fails the calling test through gtest assertions on anything unexpected.
std::vector<Entry> readAll(const QByteArray& package);

// Deterministic bytes that deflate can hardly shrink.
QByteArray noise(qsizetype size, quint32 seed);

using testing_support::readFile;
using testing_support::writeFile;

} // namespace package_bytes
