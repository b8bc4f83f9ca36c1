// Reading a sheet of 100,000 rows through the reader program (a process of its own, its answer
// over a pipe) against reading the same cells bare in this process: the .xlsx part unzipped and
// its values taken with the XML stream reader, the .csv split at its separators. Then the
// hostile files: each must end within a second and a few megabytes, read or refused.
// Each case runs in a forked copy of this program, so the memory printed is its own: for the
// reader program its peak resident size (of which a few megabytes are the program itself, the
// line "empty" shows how many), for the bare reading the growth of the copy's peak.
#include "SheetFiles.h"
#include "platform/sheet/Sheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int rowCount = 100000;
constexpr int rounds = 3;
constexpr int turns = 3;

long residentHighWaterKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

struct Measure
{
    double ms = 0;     // best of the rounds
    double peakMb = 0; // see the file's head
    bool ok = false;
};

// Runs `work` in a forked copy, `rounds` times; `work` answers whether it read the cells.
Measure measure(const std::function<bool()>& work)
{
    int fds[2];
    if (pipe(fds) != 0)
        std::exit(1);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Measure m;
        m.ms = 1e18;
        const long before = residentHighWaterKb();
        for (int i = 0; i < rounds; ++i) {
            QElapsedTimer timer;
            timer.start();
            m.ok = work();
            m.ms = std::min(m.ms, timer.nsecsElapsed() / 1e6);
        }
        rusage children{};
        getrusage(RUSAGE_CHILDREN, &children);
        m.peakMb = children.ru_maxrss > 0 ? children.ru_maxrss / 1024.0 : (residentHighWaterKb() - before) / 1024.0;
        (void)!write(fds[1], &m, sizeof m);
        _exit(0);
    }
    close(fds[1]);
    Measure m;
    if (read(fds[0], &m, sizeof m) != sizeof m)
        m = Measure{};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return m;
}

platform::sheet::Limits wide()
{
    platform::sheet::Limits limits;
    limits.maxRows = 1048576;
    limits.maxCells = 1 << 22;
    return limits;
}

bool readThroughReader(const QString& path, int expectedRows)
{
    const auto read = platform::sheet::readFirstSheet(path, wide());
    return read.ok() && read.sheet.lastRow() == expectedRows;
}

// The bare .xlsx reading: the worksheet part unzipped, every <v> and <t> text kept.
bool readXlsxBare(const QString& path)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive)
        return false;
    QList<QString> texts;
    for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
        zip_file_t* entry = zip_fopen(archive, part, 0);
        QByteArray bytes;
        char buffer[64 * 1024];
        for (zip_int64_t n; entry && (n = zip_fread(entry, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, qsizetype(n));
        if (entry)
            zip_fclose(entry);
        QXmlStreamReader xml(bytes);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && (xml.name() == u"v" || xml.name() == u"t"))
                texts << xml.readElementText();
        }
    }
    zip_discard(archive);
    return texts.size() >= 2 * rowCount;
}

// The bare .csv reading: the text split at its line ends and separators.
bool readCsvBare(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QList<QString> texts;
    const QString text = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(text).split(u"\r\n", Qt::SkipEmptyParts))
        for (QStringView field : line.split(u';'))
            texts << field.toString();
    return texts.size() >= 2 * rowCount;
}

// Ours and the bare reading in turn, `turns` times each, so that a busy spell of the machine
// falls on both alike; the best of all their rounds.
std::pair<Measure, Measure> inTurn(const std::function<bool()>& ours, const std::function<bool()>& bare)
{
    std::pair<Measure, Measure> best;
    best.first.ms = best.second.ms = 1e18;
    best.first.ok = best.second.ok = true;
    for (int i = 0; i < turns; ++i) {
        for (auto [work, into] : {std::pair{&ours, &best.first}, std::pair{&bare, &best.second}}) {
            const Measure m = measure(*work);
            into->ms = std::min(into->ms, m.ms);
            into->peakMb = std::max(into->peakMb, m.peakMb);
            into->ok = into->ok && m.ok;
        }
    }
    return best;
}

void row(const char* label, const Measure& ours, const Measure* bare)
{
    std::printf("%-34s %9.1f ms  peak %6.1f MB%s", label, ours.ms, ours.peakMb, ours.ok ? "" : "  (refused)");
    if (bare)
        std::printf("  | bare %8.1f ms, peak growth %6.1f MB | %.2fx the time", bare->ms, bare->peakMb, ours.ms / bare->ms);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::sheet::setReaderProgram(QStringLiteral(SHEET_READER_PROGRAM));
    QTemporaryDir dir;
    sheetfiles::Rows rows = {{sheetfiles::text(QStringLiteral("codbarras")), sheetfiles::text(QStringLiteral("qtde"))}};
    for (int i = 1; i < rowCount; ++i)
        rows << QList<sheetfiles::Cell>{sheetfiles::number(7891000000000.0 + i), sheetfiles::number(1 + i % 24)};
    const QString xlsx = dir.filePath(QStringLiteral("catalogo.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("catalogo.csv"));
    const QString empty = dir.filePath(QStringLiteral("vazia.csv"));
    sheetfiles::writeXlsx(xlsx, rows);
    sheetfiles::writeCsv(csv, rows);
    sheetfiles::writeCsv(empty, {});

    std::printf("Reading a sheet of %d rows: the reader program against the same cells read bare\n", rowCount);
    const auto [xlsxOurs, xlsxBare] = inTurn([&] { return readThroughReader(xlsx, rowCount); },
                                             [&] { return readXlsxBare(xlsx); });
    row(".xlsx, 100,000 rows", xlsxOurs, &xlsxBare);
    const auto [csvOurs, csvBare] = inTurn([&] { return readThroughReader(csv, rowCount); },
                                           [&] { return readCsvBare(csv); });
    row(".csv, 100,000 rows", csvOurs, &csvBare);
    row("empty .csv (the reader's own cost)", measure([&] { return readThroughReader(empty, 0); }), nullptr);

    std::printf("Hostile files (tests/fixtures/sheet/hostile), each read or refused:\n");
    for (const char* name : {"loop-directory.xls", "loop-stream.xls", "long-name.xls", "quotes.csv"}) {
        const QString path = QStringLiteral(TESSORA_SOURCE_DIR "/tests/fixtures/sheet/hostile/") + QLatin1String(name);
        row(name, measure([&] { return platform::sheet::readFirstSheet(path).ok(); }), nullptr);
    }
    return 0;
}
