// Reading the received data files of a demo load into rows: our streaming reader
// (exchange::JsonRowReader) and the same reader built on RapidJSON's SAX reader
// (RapidJsonRowReader, the same rows and the same refusals), against a floor: RapidJSON's SAX
// reader going through the same files with a handler that does nothing and no check of its own
// (numbers kept as text, no encoding check, no rows built) - the least a program can do to read
// them. In the timed rounds both readers hand every row to the same light handler (it counts the
// rows and the bytes of their values); before them, one pass of each folds every key and value
// into a digest, and the two digests must agree. That pass also brings the files into the page
// cache; the rounds alternate and the best of each side counts. Before anything is timed, both
// readers go through the reader's test files (tests/fixtures/jsonrows): each must read the
// "ok-*" files and refuse the "bad-*" ones, so that the two are compared at the same strictness.
//
//   bench_json_rows [--scale F] [--folder DIR] [--rounds N]   (scale 1 = full size)
#include "BenchOptions.h"
#include "RapidJsonRowReader.h"

#include "core/cipher/PriceCipher.h"
#include "exchange/load/JsonRowReader.h"
#include "exchange/load/LoadMapping.h"
#include "platform/os/Settings.h"
#include "tools/demoload/DemoLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <rapidjson/filereadstream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::fail;

using exchange::JsonRow;
using platform::os::Status;

std::string loadAverage()
{
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// What a side read: rows, members and a hash of every key and value (null apart from "").
struct Digest
{
    std::int64_t rows = 0;
    std::int64_t fields = 0;
    std::uint64_t hash = 1469598103934665603ull;

    void add(const std::string& text, unsigned char tag)
    {
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        hash = (hash ^ tag) * 1099511628211ull;
    }
    Status row(const JsonRow& row)
    {
        ++rows;
        for (const auto& field : row) {
            ++fields;
            add(field.key, 1);
            if (field.value)
                add(*field.value, 2);
            else
                hash = (hash ^ 3) * 1099511628211ull;
        }
        hash = (hash ^ 4) * 1099511628211ull;
        return {};
    }
    bool operator==(const Digest&) const = default;
};

using Reader = std::function<Status(const QString&, const exchange::JsonRowReader::RowHandler&)>;

Digest digestAll(const QStringList& files, const Reader& reader)
{
    Digest digest;
    for (const QString& file : files)
        if (Status s = reader(file, [&](const JsonRow& row) { return digest.row(row); }); !s)
            fail(file + ": " + s.error());
    return digest;
}

// The timed reading: rows and the bytes of their values.
std::int64_t readAll(const QStringList& files, const Reader& reader)
{
    std::int64_t rows = 0, valueBytes = 0;
    for (const QString& file : files)
        if (Status s = reader(file,
                              [&](const JsonRow& row) {
                                  ++rows;
                                  for (const auto& field : row)
                                      valueBytes += field.value ? std::int64_t(field.value->size()) : 0;
                                  return Status();
                              });
            !s)
            fail(file + ": " + s.error());
    return rows + valueBytes;
}

// The floor: the library's own file stream and a handler that takes every event and drops it.
std::int64_t readBare(const QStringList& files)
{
    struct Drop : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Drop>
    {
        std::int64_t objects = 0;
        bool StartObject()
        {
            ++objects;
            return true;
        }
    };
    std::vector<char> buffer(1 << 16);
    std::int64_t objects = 0;
    for (const QString& path : files) {
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "rb");
        if (!file)
            fail("cannot open " + path);
        rapidjson::FileReadStream stream(file, buffer.data(), buffer.size());
        Drop drop;
        rapidjson::Reader reader;
        const bool ok = !reader.Parse<rapidjson::kParseNumbersAsStringsFlag>(stream, drop).IsError();
        std::fclose(file);
        if (!ok)
            fail("the floor could not read " + path);
        objects += drop.objects;
    }
    return objects;
}

// Both readers read the "ok-*" test files and refuse the "bad-*" ones; the number of files.
int checkStrictness()
{
    const QDir folder(QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/jsonrows"));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty())
        fail("no test files in " + folder.path());
    const auto drop = [](const JsonRow&) { return Status(); };
    for (const QString& name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            fail("cannot open " + file.fileName());
        const std::string text = file.readAll().toStdString();
        const bool wanted = name.startsWith(QLatin1String("ok-"));
        if (exchange::JsonRowReader::readText(text, drop).ok() != wanted)
            fail(name + (wanted ? ": refused by JsonRowReader" : ": read by JsonRowReader"));
        if (bench::RapidJsonRowReader::readText(text, drop).ok() != wanted)
            fail(name + (wanted ? ": refused by the RapidJSON reader" : ": read by the RapidJSON reader"));
    }
    return int(names.size());
}

template <typename Work>
double seconds(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double scale = bench::option(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const int rounds = std::max(1, bench::option(args, QStringLiteral("--rounds"), QStringLiteral("5")).toInt());
    const QString keep = bench::option(args, QStringLiteral("--folder"));
    QTemporaryDir temp;
    const QString load = keep.isEmpty() ? temp.path() + "/demo" : keep;

    const auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    if (!mapping)
        fail(mapping.error());
    // The load, as the server would send it, enciphered price tables included (not timed).
    if (!QFile::exists(load + "/PRODUTO.json")) {
        platform::os::Settings settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
        auto cipherTables = core::PriceCipherTables::fromSettings(settings);
        if (!cipherTables)
            fail(cipherTables.error());
        const core::PriceCipher cipher(std::move(cipherTables).value());
        tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(scale));
        writer.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
        if (Status s = writer.write(load); !s)
            fail(s.error());
    }
    QStringList files;
    qint64 bytes = 0;
    for (const auto& table : mapping->tables) {
        const QString file = load + "/" + table.file + ".json";
        if (QFile::exists(file)) {
            files << file;
            bytes += QFileInfo(file).size();
        }
    }
    const Reader ours = [](const QString& path, const exchange::JsonRowReader::RowHandler& onRow) {
        return exchange::JsonRowReader::readFile(path, onRow);
    };
    const Reader library = [](const QString& path, const exchange::JsonRowReader::RowHandler& onRow) {
        return bench::RapidJsonRowReader::readFile(path, onRow);
    };

    const std::string loadBefore = loadAverage();
    const int strictnessFiles = checkStrictness();
    const Digest ourDigest = digestAll(files, ours);
    const Digest libraryDigest = digestAll(files, library);
    if (!(ourDigest == libraryDigest))
        fail("the two readers read different rows");
    double ourSeconds = 1e30, librarySeconds = 1e30, floorSeconds = 1e30;
    std::int64_t floorObjects = 0, ourSum = 0, librarySum = 0;
    for (int round = 0; round < rounds; ++round) {
        floorSeconds = std::min(floorSeconds, seconds([&] { floorObjects = readBare(files); }));
        ourSeconds = std::min(ourSeconds, seconds([&] { ourSum = readAll(files, ours); }));
        librarySeconds = std::min(librarySeconds, seconds([&] { librarySum = readAll(files, library); }));
    }
    const std::string loadAfter = loadAverage();

    std::printf("load: %lld rows, %lld members in %lld files, %.1f MB of JSON\n", static_cast<long long>(ourDigest.rows),
                static_cast<long long>(ourDigest.fields), static_cast<long long>(files.size()), bytes / 1e6);
    std::printf("strictness: %d test files, read or refused alike by both readers\n", strictnessFiles);
    std::printf("JsonRowReader (ours)      : %6.3f s  %7.1f MB/s  %5.2fx the floor\n", ourSeconds, bytes / 1e6 / ourSeconds,
                ourSeconds / floorSeconds);
    std::printf("RapidJSON SAX, same rows  : %6.3f s  %7.1f MB/s  %5.2fx the floor\n", librarySeconds,
                bytes / 1e6 / librarySeconds, librarySeconds / floorSeconds);
    std::printf("floor (bare RapidJSON SAX): %6.3f s  %7.1f MB/s\n", floorSeconds, bytes / 1e6 / floorSeconds);
    std::printf("ours / RapidJSON: %.2f  (best of %d alternating rounds; load average %s before, %s after)\n",
                ourSeconds / librarySeconds, rounds, loadBefore.c_str(), loadAfter.c_str());
    if (ourSum != librarySum)
        fail("the two readers read different rows");
    if (floorObjects < ourDigest.rows)
        fail("the floor saw fewer objects than there are rows");
    return 0;
}
