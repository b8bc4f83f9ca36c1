// File packages against bare zlib doing the same work: packing a folder against reading its files,
// deflating them and writing one output file flushed to disk and moved into place; unpacking the
// package against inflating its streams and writing the same files, each under a temporary name,
// the file system flushed once, then each moved into place. The ratios show what the format, the
// checks and the grouping of the flushes cost over the least a durable program can do.
#include "platform/os/Pause.h"
#include "shared/FilePackage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

namespace {

// Measures the package code against bare zlib doing the same work, on 16 generated files of 256
// KiB each and on a hand-built package of 100,000 tiny entries. Both data sets live in temporary
// folders built once, on first use, through function-local statics, so every benchmark of a kind
// reads the same files and package. Each pair, ours and bare, counts the same uncompressed bytes
// or entries. RatioReporter keeps each benchmark's time per iteration as it is reported, and main
// prints the three ratios after all have run.
constexpr int fileCount = 16;
constexpr qsizetype fileSize = 256 * 1024;

// Text shaped like the distributor's data files: repetitive keys, varying numbers.
QByteArray sampleFile(int index)
{
    QByteArray out;
    // xorshift32 seeded per file, so each of the 16 files holds different numbers under the same
    // repetitive keys.
    quint32 x = 2463534242u + static_cast<quint32>(index);
    for (int row = 0; out.size() < fileSize; ++row) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out += "{\"CODIGO\":" + QByteArray::number(row) + ",\"PRECO\":\"" + QByteArray::number(x % 100000) + ","
               + QByteArray::number(x % 100) + "\",\"DESCRICAO\":\"PRODUTO " + QByteArray::number(x % 7919) + "\"}\r\n";
    }
    // The last row is cut mid-way so that every file is exactly fileSize bytes, which
    // BM_RawInflate's output buffer relies on.
    out.truncate(fileSize);
    return out;
}

// Holds the source files in memory and on disk under src, and a package of them in pkg; the out
// folder receives BM_UnpackPackage's files. If packing fails the process exits, since no benchmark
// could run.
struct Fixture
{
    QTemporaryDir dir;
    std::vector<QByteArray> files;
    // Deflated copies of files, filled by BM_RawInflate before its timed loop.
    std::vector<QByteArray> streams;
    qint64 totalBytes = 0;

    Fixture()
    {
        QDir(dir.path()).mkpath("src");
        QDir(dir.path()).mkpath("pkg");
        QDir(dir.path()).mkpath("out");
        for (int i = 0; i < fileCount; ++i) {
            files.push_back(sampleFile(i));
            QFile f(dir.filePath(QStringLiteral("src/file%1.json").arg(i, 2, 10, QLatin1Char('0'))));
            f.open(QIODevice::WriteOnly);
            f.write(files.back());
            totalBytes += files.back().size();
        }
        // Packed once here, so each unpack iteration reads the same package and only the unpacking
        // is timed.
        if (const auto packed = shared::CompressFiles(dir.filePath("src"), dir.filePath("pkg/carga._zip"), "*.*", false); !packed) {
            std::fprintf(stderr, "%s\n", qPrintable(packed.error()));
            std::exit(1);
        }
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One-shot zlib deflate at level 9 (window 15, memLevel 8): out is resized to deflateBound, so a
// single Z_FINISH call has room for the whole stream, and total_out bytes are copied into the
// result. The caller's out buffer is reused across calls to avoid reallocating.
QByteArray deflateLevel9(const QByteArray& data, std::vector<unsigned char>& out)
{
    z_stream s{};
    deflateInit2(&s, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    out.resize(deflateBound(&s, static_cast<uLong>(data.size())));
    s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    s.avail_in = static_cast<uInt>(data.size());
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    deflate(&s, Z_FINISH);
    const QByteArray result(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(s.total_out));
    deflateEnd(&s);
    return result;
}

// write may take fewer bytes than asked, so it loops on the remainder; any error or zero-byte
// write ends the process rather than leaving a short file.
void writeAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, p, size);
        if (written <= 0) {
            std::perror("write");
            std::exit(1);
        }
        p += written;
        size -= static_cast<std::size_t>(written);
    }
}

// Bare durable output of many files: each written under a temporary name, one flush of the
// file system, then each renamed into place.
class BareFolderWriter
{
public:
    // The folder is kept in the local 8-bit file name encoding, as the POSIX calls below need.
    explicit BareFolderWriter(const QString& folder) : m_folder(QFile::encodeName(folder)) {}
    void add(const QByteArray& name, const void* data, std::size_t size)
    {
        const QByteArray target = m_folder + '/' + name;
        const QByteArray temporary = target + ".tmp";
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror("open");
            std::exit(1);
        }
        writeAll(fd, data, size);
        ::close(fd);
        // Nothing is renamed yet: all targets appear only after finish has flushed.
        m_pending.push_back({temporary, target});
    }
    // One syncfs flushes every pending file at once, and only then are the temporary names moved
    // onto the targets, so a target never names unflushed data. The list is cleared, so the writer
    // can take another batch.
    void finish()
    {
        const int dir = ::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::syncfs(dir);
        ::close(dir);
        for (const auto& [temporary, target] : m_pending)
            std::rename(temporary.constData(), target.constData());
        m_pending.clear();
    }

private:
    QByteArray m_folder;
    std::vector<std::pair<QByteArray, QByteArray>> m_pending;
};

void BM_PackFolder(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        // Writes PEDIDO.ZIP over itself each iteration; bytes processed count the uncompressed
        // input, as for the bare pair.
        const platform::os::Status status = shared::CompressFiles(f.dir.filePath("src"), f.dir.filePath("PEDIDO.ZIP"), "*.*", false);
        if (!status.ok())
            state.SkipWithError(status.error().toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}

void BM_RawDeflate(benchmark::State& state)
{
    Fixture& f = fixture();
    std::vector<unsigned char> out;
    const QByteArray target = QFile::encodeName(f.dir.filePath("BARE.ZIP"));
    const QByteArray temporary = target + ".tmp";
    // The least a durable packer does: read each file, deflate it, append the raw streams to one
    // temporary file with no headers or index, flush its data with fdatasync, then rename it into
    // place.
    for (auto _ : state) {
        const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        for (int i = 0; i < fileCount; ++i) {
            QFile in(f.dir.filePath(QStringLiteral("src/file%1.json").arg(i, 2, 10, QLatin1Char('0'))));
            in.open(QIODevice::ReadOnly);
            const QByteArray stream = deflateLevel9(in.readAll(), out);
            writeAll(fd, stream.constData(), static_cast<std::size_t>(stream.size()));
        }
        ::fdatasync(fd);
        ::close(fd);
        std::rename(temporary.constData(), target.constData());
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}

void BM_UnpackPackage(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        shared::UnpackFilePackage(f.dir.filePath("pkg"), "carga._zip", f.dir.filePath("out"));
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}

void BM_RawInflate(benchmark::State& state)
{
    Fixture& f = fixture();
    // Compressed outside the timed loop, so this benchmark times only inflating and writing.
    if (f.streams.empty()) {
        std::vector<unsigned char> out;
        for (const QByteArray& file : f.files)
            f.streams.push_back(deflateLevel9(file, out));
    }
    // fileSize is enough room because each file inflates to exactly fileSize bytes; uncompress
    // sets produced to the length it wrote.
    std::vector<unsigned char> out(fileSize);
    QDir(f.dir.path()).mkpath("bare");
    for (auto _ : state) {
        // A new writer per iteration; its renames replace the previous iteration's files.
        BareFolderWriter writer(f.dir.filePath("bare"));
        int i = 0;
        for (const QByteArray& stream : f.streams) {
            uLongf produced = static_cast<uLongf>(out.size());
            uncompress(out.data(), &produced, reinterpret_cast<const Bytef*>(stream.constData()), static_cast<uLong>(stream.size()));
            writer.add("file" + QByteArray::number(i++) + ".json", out.data(), produced);
        }
        writer.finish();
    }
    state.SetBytesProcessed(state.iterations() * f.totalBytes);
}

// A package of many small entries (a large catalogue of pictures or pages sent one file each):
// the unpacker must stay linear in the number of entries.
constexpr int manyEntries = 100000;

// A package of manyEntries entries built by hand: a little-endian 32-bit count, then for each
// entry the name's length, the name, the uncompressed size and the deflated stream. The streams
// are kept for the bare baseline so both sides inflate identical data.
struct ManyEntries
{
    QTemporaryDir dir;
    std::vector<QByteArray> streams;
    qint64 totalBytes = 0;

    ManyEntries()
    {
        QDir(dir.path()).mkpath("pkg");
        QByteArray package;
        // Appends v low byte first, e.g. 5 becomes 05 00 00 00.
        const auto int32le = [&](qint32 v) {
            const auto u = static_cast<quint32>(v);
            const char b[4] = {char(u & 0xFF), char((u >> 8) & 0xFF), char((u >> 16) & 0xFF), char((u >> 24) & 0xFF)};
            package.append(b, 4);
        };
        std::vector<unsigned char> out;
        int32le(manyEntries);
        for (int i = 0; i < manyEntries; ++i) {
            const QByteArray name = "Item" + QByteArray::number(i) + ".htm";
            const QByteArray data = "<p>item " + QByteArray::number(i) + "</p>\r\n";
            streams.push_back(deflateLevel9(data, out));
            int32le(qint32(name.size()));
            package += name;
            int32le(qint32(data.size()));
            package += streams.back();
            totalBytes += data.size();
        }
        QFile f(dir.filePath("pkg/muitos._zip"));
        f.open(QIODevice::WriteOnly);
        f.write(package);
    }
};

ManyEntries& manyEntriesFixture()
{
    static ManyEntries f;
    return f;
}

// Each round unpacks into a fresh folder (out0, out1, ...), so no entry overwrites an earlier one;
// the removal afterwards is left out of the timing.
void BM_UnpackManySmallEntries(benchmark::State& state)
{
    ManyEntries& f = manyEntriesFixture();
    int round = 0;
    for (auto _ : state) {
        const QString out = f.dir.filePath(QStringLiteral("out%1").arg(round++));
        QDir().mkpath(out);
        shared::UnpackFilePackage(f.dir.filePath("pkg"), "muitos._zip", out);
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * manyEntries);
}

void BM_RawInflateManySmallEntries(benchmark::State& state)
{
    ManyEntries& f = manyEntriesFixture();
    // 64 bytes is room enough: the longest entry, "<p>item 99999</p>\r\n", is 19 bytes.
    std::vector<unsigned char> out(64);
    int round = 0;
    for (auto _ : state) {
        const QString folder = f.dir.filePath(QStringLiteral("bare%1").arg(round++));
        QDir().mkpath(folder);
        BareFolderWriter writer(folder);
        int i = 0;
        for (const QByteArray& stream : f.streams) {
            uLongf produced = static_cast<uLongf>(out.size());
            uncompress(out.data(), &produced, reinterpret_cast<const Bytef*>(stream.constData()), static_cast<uLong>(stream.size()));
            writer.add("Item" + QByteArray::number(i++) + ".htm", out.data(), produced);
        }
        writer.finish();
        state.PauseTiming();
        QDir(folder).removeRecursively();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * manyEntries);
}

// Real time is used because the flushes wait on the disk rather than the CPU; the two many-entry
// benchmarks run once, as each round writes 100,000 files.
BENCHMARK(BM_PackFolder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawDeflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackPackage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawInflate)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackManySmallEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawInflateManySmallEntries)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps each benchmark's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // Only per-iteration runs are kept, not aggregates, keyed by function name; a later run of the
    // same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration)
                m_times[run.run_name.function_name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Prints nothing unless both benchmarks ran and the reference's times are above zero, so a
    // filtered-out pair or a zero time never reaches the division.
    void printRatio(const char* label, const std::string& ours, const std::string& reference) const
    {
        const auto a = m_times.find(ours);
        const auto b = m_times.find(reference);
        if (a != m_times.end() && b != m_times.end() && b->second.first > 0 && b->second.second > 0)
            std::printf("%s: %.2fx the real time, %.2fx the CPU time of bare zlib writing the same files\n", label,
                        a->second.first / b->second.first, a->second.second / b->second.second);
    }

private:
    std::map<std::string, std::pair<double, double>> m_times; // real, CPU
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The unpacker's waits between files are deliberate pauses, not work.
    platform::os::PauseScale::setOverride(0.0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Called after every benchmark has run, so each ratio uses the times the reporter has
    // collected.
    reporter.printRatio("pack", "BM_PackFolder", "BM_RawDeflate");
    reporter.printRatio("unpack", "BM_UnpackPackage", "BM_RawInflate");
    reporter.printRatio("unpack of 100,000 small entries", "BM_UnpackManySmallEntries", "BM_RawInflateManySmallEntries");
    benchmark::Shutdown();
    return 0;
}
