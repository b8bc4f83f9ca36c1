// The first load of a new installation (the demo load: about 930,000 rows in 36 files, 93 MB,
// prices enciphered as the server sends them) against a bare prepared insert of the same rows
// through the engine's OO API, in the same run.
//
// Each side gets a program folder of its own made as an installation is (the shipped db.XML,
// CONF.json and settings.conf) and the program's start work (`MainWindowCreation`), so its
// database is new: created with forced writes off, its marker beside it.
//
// Ours is what the program does once the received files are in receber/tudo: the load routine
// (`LoadRoutine`) - the configuration row, the import reading the mapping and each file as a
// stream, checking names against the catalogue, converting each value into its column's type
// (so that a refused value is told with its row and column), deciphering the enciphered prices
// as their rows arrive, one savepoint for the whole load and one per table, one commit, the
// database brought to disk with forced writes on, the files renamed; then the directives read
// again and the decoding step after the import.
//
// The floor gets the rows already parsed, in memory, and copies their UTF-8 bytes straight into
// the engine's message as text parameters that the engine converts into each column's type - the
// least a program can do to get the rows in -, the enciphered prices deciphered by the cipher
// into the plain columns' texts as the message is filled, one statement per table, one commit,
// then forced writes on and the file brought to disk as ours ends. Both sides' tables are
// compared after each round: the row count of every table and the sum of every deciphered
// column. The peak memory printed is the growth of the process's resident high-water mark
// during our load, to set against the size of the files.
//
//   bench_load [--scale F] [--folder DIR]   (scale 1 = full size; DIR keeps the generated load)
#include "BenchOptions.h"
#include "core/cipher/PriceCipher.h"
#include "core/database/NewDatabase.h"
#include "core/directives/TDiretivas.h"
#include "core/startsteps/MainWindowCreation.h"
#include "core/config/ConfigRow.h"
#include "exchange/load/JsonRowReader.h"
#include "exchange/load/LoadMapping.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "exchange/load/TableCatalogue.h"
#include "exchange/loadroutine/LoadRoutine.h"
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/FileSync.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tools/demoload/DemoLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <firebird/Interface.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using bench::fail;

using exchange::JsonRow;
using platform::os::Status;

long residentHighWaterKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// CPU time of the whole process (the embedded engine's threads included), in seconds.
double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void resetHighWater()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

qint64 scalar(core::Database& d, const QString& sql)
{
    platform::db::Statement s(d.db(), d.Sessao(), sql);
    s.execute();
    return s.eof() ? 0 : s.field(0).asInt64();
}

// A program folder as an installation holds it, brought up by the program's start: a new
// database with forced writes off.
class Installation
{
public:
    explicit Installation(const QString& folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        for (const char* name : {"db.XML", "CONF.json", "settings.conf"}) {
            const QString target = QDir(folder).filePath(QLatin1String(name));
            if (!QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/") + QLatin1String(name), target))
                fail(QStringLiteral("cannot ship %1").arg(QLatin1String(name)));
        }
        QFile::setPermissions(QDir(folder).filePath("settings.conf"), QFile::ReadOwner | QFile::WriteOwner);
        platform::os::ProgramFolder::setOverride(folder);
        if (!m_creation.run())
            fail(QStringLiteral("the program's start could not open its database"));
        if (!core::NewDatabase::isNew(database().db().params().database)
            || scalar(database(), QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) != 0)
            fail(QStringLiteral("the database is not new with forced writes off: not a first load"));
        database().Sessao().commitRetaining();
    }

    core::MainWindowCreation& creation() { return m_creation; }
    core::Database& database() { return m_creation.database(); }
    const core::PriceCipher& cipher() const { return *m_creation.priceCipher(); }

    // What the comparison looks at: every table's row count and the sums of the deciphered
    // columns.
    std::map<QString, qint64> contents(const exchange::LoadMapping& mapping, const QStringList& cpt)
    {
        std::map<QString, qint64> seen;
        for (const auto& t : mapping.tables)
            seen[t.table] = scalar(database(), "SELECT COUNT(*) FROM " + platform::db::quotedIdentifier(t.table));
        for (const exchange::EncipheredTable& t : exchange::PriceColumnDecoder::tables()) {
            if (!cpt.contains(t.cptName))
                continue;
            for (const QString& column : t.plainColumns)
                seen[t.table + '.' + column] = scalar(database(), QStringLiteral("SELECT CAST(SUM(%1) * 10000 AS BIGINT) FROM %2").arg(column, t.table));
            seen[t.table + ".UPDATED"] = scalar(database(), QStringLiteral("SELECT COUNT(*) FROM %1 WHERE UPDATED = 1").arg(t.table));
        }
        return seen;
    }

    void close()
    {
        database().db().close();
    }

private:
    QString m_folder;
    core::MainWindowCreation m_creation;
};

// One table's rows for the floor: the insert text and every row's values in column order; for a
// table whose prices arrive enciphered, where each enciphered value goes in plain.
struct BareTable
{
    std::string insertSql;
    std::vector<std::vector<std::optional<std::string>>> rows;
    const exchange::EncipheredTable* enciphered = nullptr;
    std::vector<int> cipherAt, plainAt; // per enciphered column; -1 when it is not sent
    int updatedAt = -1;
};

BareTable readBareTable(platform::db::Connection& connection, platform::db::Transaction& transaction,
                        const exchange::TableMapping& mapping, const QString& path, const QStringList& cpt)
{
    BareTable table;
    const auto catalogue = exchange::TableCatalogue::columns(connection, transaction, mapping.table);
    for (const exchange::EncipheredTable& t : exchange::PriceColumnDecoder::tables())
        if (t.table == mapping.table && cpt.contains(t.cptName))
            table.enciphered = &t;
    std::vector<std::string> keys;
    QStringList names;
    const Status read = exchange::JsonRowReader::readFile(path, [&](const JsonRow& row) {
        if (keys.empty()) {
            QStringList columns, values;
            const auto add = [&](const exchange::CatalogueColumn& info) {
                columns << platform::db::quotedIdentifier(info.name);
                values << exchange::TableCatalogue::textParameter(QStringLiteral("V"), info).replace(QStringLiteral(":V"), QStringLiteral("?"));
                names << info.name;
            };
            for (const auto& [column, key] : mapping.columns) {
                const auto* info = exchange::TableCatalogue::find(catalogue, column);
                const std::string k = key.toStdString();
                if (!info || std::none_of(row.begin(), row.end(), [&](const auto& f) { return f.key == k; }))
                    continue;
                add(*info);
                keys.push_back(k);
            }
            if (table.enciphered) {
                // The plain columns and UPDATED are written even when the file does not send them.
                const auto placeOrAdd = [&](const QString& name) {
                    if (const auto at = names.indexOf(name); at >= 0)
                        return int(at);
                    add(*exchange::TableCatalogue::find(catalogue, name));
                    keys.emplace_back();
                    return int(names.size() - 1);
                };
                for (const QString& c : table.enciphered->cipherColumns)
                    table.cipherAt.push_back(int(names.indexOf(c)));
                for (const QString& c : table.enciphered->plainColumns)
                    table.plainAt.push_back(placeOrAdd(c));
                table.updatedAt = placeOrAdd(QStringLiteral("UPDATED"));
            }
            table.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(platform::db::quotedIdentifier(mapping.table), columns.join(','), values.join(','))
                                  .toStdString();
        }
        std::vector<std::optional<std::string>> values;
        for (const auto& key : keys) {
            values.emplace_back();
            for (const auto& field : row)
                if (!key.empty() && field.key == key) {
                    values.back() = field.value;
                    break;
                }
        }
        table.rows.push_back(std::move(values));
        return Status();
    });
    if (!read)
        fail(read.error());
    return table;
}

// The number a deciphered text writes, negated, as the engine reads a numeric literal: the
// cipher's leading "0" before a sign dropped, the sign turned.
void negatedText(std::string& text)
{
    if (text.size() > 1 && text[0] == '0' && (text[1] == '-' || text[1] == '+'))
        text.erase(0, 1);
    if (!text.empty() && text[0] == '-')
        text.erase(0, 1);
    else if (!text.empty() && text[0] == '+')
        text[0] = '-';
    else
        text.insert(0, 1, '-');
}

// The bare first load; the rows it inserted.
std::int64_t bareLoad(core::Database& d, const std::vector<BareTable>& tables, const core::PriceCipher& cipher)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IAttachment* attachment = d.db().attachment();
    ITransaction* handle = d.Sessao().handleForUse();
    std::int64_t rows = 0;
    std::vector<std::optional<std::string>> values;
    for (const BareTable& table : tables) {
        IStatement* insert = attachment->prepare(&status, handle, 0, table.insertSql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        IMessageMetadata* meta = insert->getInputMetadata(&status);
        const unsigned count = meta->getCount(&status);
        std::vector<unsigned char> buffer(meta->getMessageLength(&status) + 16);
        std::vector<unsigned> offsets(count), nulls(count);
        for (unsigned i = 0; i < count; ++i) {
            offsets[i] = meta->getOffset(&status, i);
            nulls[i] = meta->getNullOffset(&status, i);
        }
        for (const auto& row : table.rows) {
            const std::vector<std::optional<std::string>>* sent = &row;
            if (table.enciphered) {
                const auto& updated = row[std::size_t(table.updatedAt)];
                if (!updated || *updated == "0") {
                    values = row;
                    bool any = false;
                    for (std::size_t i = 0; i < table.cipherAt.size(); ++i) {
                        const int at = table.cipherAt[i];
                        if (at < 0 || !row[std::size_t(at)])
                            continue;
                        const auto plain = cipher.decipherPriceText(QString::fromUtf8(*row[std::size_t(at)]).trimmed(),
                                                                    core::DecipherMode::SkipServerPrefix);
                        if (!plain)
                            fail(plain.error());
                        std::string text = plain->toStdString();
                        negatedText(text);
                        values[std::size_t(table.plainAt[i])] = std::move(text);
                        any = true;
                    }
                    if (any) {
                        if (table.enciphered->negateWholeRow)
                            for (std::size_t i = 0; i < table.plainAt.size(); ++i) {
                                auto& value = values[std::size_t(table.plainAt[i])];
                                if (value && (table.cipherAt[i] < 0 || !row[std::size_t(table.cipherAt[i])]))
                                    negatedText(*value);
                            }
                        values[std::size_t(table.updatedAt)] = std::string("1");
                        sent = &values;
                    }
                }
            }
            for (unsigned i = 0; i < count; ++i) {
                const auto& value = (*sent)[i];
                const short isNull = value ? 0 : -1;
                std::memcpy(buffer.data() + nulls[i], &isNull, sizeof isNull);
                if (value) {
                    const auto length = static_cast<quint16>(value->size());
                    std::memcpy(buffer.data() + offsets[i], &length, sizeof length);
                    std::memcpy(buffer.data() + offsets[i] + 2, value->data(), length);
                }
            }
            insert->execute(&status, handle, meta, buffer.data(), nullptr, nullptr);
            ++rows;
        }
        meta->release();
        insert->free(&status);
    }
    d.Sessao().commitRetaining();
    status.dispose();
    // On disk with forced writes from now on, as the first load ends.
    platform::db::Connection::switchForcedWrites(d.db().params(), true);
    if (Status synced = platform::os::syncFile(d.db().params().database); !synced)
        fail(synced.error());
    return rows;
}

void copyLoad(const QString& load, const QString& target)
{
    QDir().mkpath(target);
    for (QDirIterator it(load, {"*.json"}, QDir::Files); it.hasNext();) {
        const QString f = it.next();
        if (!QFile::copy(f, target + '/' + QFileInfo(f).fileName()))
            fail(QStringLiteral("cannot copy %1").arg(f));
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The import waits 50 ms after renaming each file, as the load routine always has; that wait
    // is no work and would only blur the comparison (36 tables: 1.8 s).
    qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const double scale = bench::option(args, QStringLiteral("--scale"), QStringLiteral("1")).toDouble();
    const QString keep = bench::option(args, QStringLiteral("--folder"));
    QTemporaryDir temp;
    const QString load = keep.isEmpty() ? temp.path() + "/demo" : keep;
    platform::ui::ScriptedDialogs dialogs;

    const auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    if (!mapping)
        fail(mapping.error());

    // The load, as the server would send it (not timed).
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
    qint64 bytes = 0;
    for (QDirIterator it(load, {"*.json"}, QDir::Files); it.hasNext();)
        bytes += QFileInfo(it.next()).size();

    // Reading alone: the streamed parse of every file, for orientation.
    double parseSeconds = 0;
    {
        QElapsedTimer timer;
        timer.start();
        for (const auto& t : mapping->tables) {
            if (Status s = exchange::JsonRowReader::readFile(load + "/" + t.file + ".json", [](const JsonRow&) { return Status(); }); !s)
                fail(s.error());
        }
        parseSeconds = timer.nsecsElapsed() / 1e9;
    }

    // Alternating rounds, each side into a new installation every time; the best of each counts.
    constexpr int rounds = 5;
    std::vector<double> roundRatios; // ours / floor of each round, the two run one after the other
    std::int64_t ourRows = 0, bareRows = 0, decipheredRows = 0, largestTable = 0;
    double ourSeconds = 1e30, bareSeconds = 1e30, ourCpu = 1e30, bareCpu = 1e30;
    long peakGrowthKb = 0;
    QStringList cpt;
    std::map<QString, qint64> ourContents;
    std::vector<BareTable> bare;
    for (int round = 0; round < rounds; ++round) {
        double ourRound = 0;
        {
            const QString folder = temp.path() + QStringLiteral("/ours%1").arg(round);
            Installation installation(folder);
            copyLoad(load, folder + "/receber/tudo");
            core::Database& d = installation.database();
            core::TConfigCon config;
            bool firstRunCheck = false;
            exchange::LoadRoutineHooks hooks;
            hooks.askUserCode = [] { return QStringLiteral("BENCH"); };
            exchange::LoadRoutine routine({d.db(), d.Sessao(), config, firstRunCheck, installation.creation().directives(),
                                           &installation.cipher()},
                                          hooks);
            // What the previous side and the copy left to write goes to disk before, not during.
            ::sync();
            resetHighWater();
            const long before = residentHighWaterKb();
            QElapsedTimer timer;
            timer.start();
            const double cpu = processCpuSeconds();
            const Status done = routine.run();
            ourRound = timer.nsecsElapsed() / 1e9;
            ourSeconds = std::min(ourSeconds, ourRound);
            ourCpu = std::min(ourCpu, processCpuSeconds() - cpu);
            peakGrowthKb = std::max(peakGrowthKb, residentHighWaterKb() - before);
            if (!done)
                fail(done.error());
            if (!dialogs.messages().isEmpty())
                fail(QStringLiteral("the load routine showed a message: %1").arg(dialogs.messages().constFirst().text));
            if (core::NewDatabase::isNew(d.db().params().database))
                fail(QStringLiteral("the first load did not finish the new database"));
            cpt = installation.creation().directives().CPT.split(';');
            ourContents = installation.contents(*mapping, cpt);
            ourRows = decipheredRows = 0;
            for (const auto& t : mapping->tables) {
                ourRows += ourContents.at(t.table);
                largestTable = std::max<std::int64_t>(largestTable, ourContents.at(t.table));
            }
            for (const auto& [name, value] : ourContents)
                if (name.endsWith(".UPDATED"))
                    decipheredRows += value;
            installation.close();
        }
        {
            const QString folder = temp.path() + QStringLiteral("/bare%1").arg(round);
            Installation installation(folder);
            core::Database& d = installation.database();
            if (bare.empty())
                for (const auto& t : mapping->tables)
                    bare.push_back(readBareTable(d.db(), d.Sessao(), t, load + "/" + t.file + ".json", cpt));
            ::sync();
            QElapsedTimer timer;
            timer.start();
            const double cpu = processCpuSeconds();
            bareRows = bareLoad(d, bare, installation.cipher());
            bareSeconds = std::min(bareSeconds, timer.nsecsElapsed() / 1e9);
            roundRatios.push_back(ourRound / (timer.nsecsElapsed() / 1e9));
            bareCpu = std::min(bareCpu, processCpuSeconds() - cpu);
            const auto bareContents = installation.contents(*mapping, cpt);
            for (const auto& [name, value] : ourContents)
                if (bareContents.at(name) != value)
                    fail(QStringLiteral("%1: ours %2, the floor %3").arg(name).arg(value).arg(bareContents.at(name)));
            installation.close();
        }
        QDir(temp.path() + QStringLiteral("/ours%1").arg(round)).removeRecursively();
        QDir(temp.path() + QStringLiteral("/bare%1").arg(round)).removeRecursively();
    }

    std::printf("load: %lld rows in %lld tables, %.1f MB of JSON (largest table %lld rows), %lld rows deciphered\n",
                static_cast<long long>(ourRows), static_cast<long long>(mapping->tables.size()), bytes / 1e6,
                static_cast<long long>(largestTable), static_cast<long long>(decipheredRows));
    std::printf("first load (LoadRoutine)   : %9.0f rows/s (%.2f s, %.2f us a row)\n", ourRows / ourSeconds, ourSeconds,
                1e6 * ourSeconds / ourRows);
    std::printf("bare OO API insert (floor) : %9.0f rows/s (%.2f s, %.2f us a row)\n", bareRows / bareSeconds, bareSeconds,
                1e6 * bareSeconds / bareRows);
    std::printf("(reading the files alone: %.2f s)\n", parseSeconds);
    std::printf("ours/floor: %.3f real time (CPU %.3f: %.2f against %.2f s)\n", ourSeconds / bareSeconds, ourCpu / bareCpu, ourCpu, bareCpu);
    std::printf("(best of %d alternating rounds each; both sides hold the same rows and deciphered sums)\n", rounds);
    std::printf("ours/floor of each round:");
    for (const double ratio : roundRatios)
        std::printf(" %.3f", ratio);
    std::sort(roundRatios.begin(), roundRatios.end());
    std::printf(" (median %.3f)\n", roundRatios[roundRatios.size() / 2]);
    std::printf("peak resident memory growth during the load: %.1f MB (files: %.1f MB)\n", peakGrowthKb / 1024.0, bytes / 1e6);
    if (ourRows != bareRows)
        fail("the two sides inserted different row counts");
    return 0;
}
