// The data import of a full demo load (about 930,000 rows in 36 files, 93 MB) against a bare
// prepared insert of the same rows through the engine's OO API, in the same run, each into a
// fresh database with the shipped tables and forced writes on, as the program's database has
// them.
//
// The bare side gets the rows already parsed, in memory, and copies their UTF-8 bytes straight
// into the engine's message as text parameters that the engine converts into each column's type
// - the least a program can do to get the rows in -, one statement per table, one commit. Our
// side does everything the load routine does: reads the mapping and each file as a stream,
// checks names against the catalogue, converts each value into its column's type itself (so
// that a refused value is told with its row and column) and binds it through the database
// layer, keeps a savepoint per table, commits once and renames the files. The peak memory printed is the growth of the process's resident high-water
// mark during our import, to set against the size of the files.
//
//   bench_load [--scale F] [--folder DIR]   (scale 1 = full size; DIR keeps the generated load)
#include "BenchOptions.h"
#include "core/cipher/PriceCipher.h"
#include "core/schema/SchemaFile.h"
#include "exchange/load/JsonDataImport.h"
#include "exchange/load/JsonRowReader.h"
#include "exchange/load/LoadMapping.h"
#include "exchange/load/PriceColumnDecoder.h"
#include "exchange/load/TableCatalogue.h"
#include "platform/db/Connection.h"
#include "platform/db/Script.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/Settings.h"
#include "platform/ui/WaitPanel.h"
#include "tools/demoload/DemoLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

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

void resetHighWater()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The CREATE TABLE and CREATE INDEX texts of the shipped schema file for the given tables.
QString schemaScript(const QStringList& tables)
{
    const auto schema = core::readSchemaFile(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/db.XML"));
    if (!schema)
        fail(schema.error());
    return core::tableCreationScript(*schema, tables);
}

struct Database
{
    platform::db::Connection connection;
    std::unique_ptr<platform::db::Transaction> transaction;

    Database(const QString& path, const QString& script)
    {
        platform::db::ConnectionParams params;
        params.database = path;
        connection.create(params); // forced writes on, as the program creates its database
        transaction = std::make_unique<platform::db::Transaction>(connection);
        platform::db::Script runner(connection, *transaction);
        runner.setText(script);
        runner.execute();
        transaction->commit();
        platform::db::Statement forced(connection, *transaction, "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
        forced.execute();
        if (forced.field(0).asInteger() != 1)
            fail(QStringLiteral("the bench database was made without forced writes"));
        forced.close();
    }
};

// One table's rows for the bare side: the insert text and every row's values in column order.
struct BareTable
{
    std::string insertSql;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

BareTable readBareTable(platform::db::Connection& connection, platform::db::Transaction& transaction,
                        const exchange::TableMapping& mapping, const QString& path)
{
    BareTable table;
    const auto catalogue = exchange::TableCatalogue::columns(connection, transaction, mapping.table);
    std::vector<std::string> keys;
    const Status read = exchange::JsonRowReader::readFile(path, [&](const JsonRow& row) {
        if (keys.empty()) {
            QStringList columns, values;
            for (const auto& [column, key] : mapping.columns) {
                const auto* info = exchange::TableCatalogue::find(catalogue, column);
                const std::string k = key.toStdString();
                if (!info || std::none_of(row.begin(), row.end(), [&](const auto& f) { return f.key == k; }))
                    continue;
                columns << platform::db::quotedIdentifier(column);
                values << exchange::TableCatalogue::textParameter(QStringLiteral("V"), *info).replace(QStringLiteral(":V"), QStringLiteral("?"));
                keys.push_back(k);
            }
            table.insertSql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                  .arg(platform::db::quotedIdentifier(mapping.table), columns.join(','), values.join(','))
                                  .toStdString();
        }
        std::vector<std::optional<std::string>> values;
        for (const auto& key : keys)
            for (const auto& field : row)
                if (field.key == key) {
                    values.push_back(field.value);
                    break;
                }
        table.rows.push_back(std::move(values));
        return Status();
    });
    if (!read)
        fail(read.error());
    return table;
}

std::int64_t bareInsert(platform::db::Connection& connection, platform::db::Transaction& transaction, const std::vector<BareTable>& tables)
{
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IAttachment* attachment = connection.attachment();
    ITransaction* handle = transaction.handleForUse();
    std::int64_t rows = 0;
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
            for (unsigned i = 0; i < count; ++i) {
                const short isNull = row[i] ? 0 : -1;
                std::memcpy(buffer.data() + nulls[i], &isNull, sizeof isNull);
                if (row[i]) {
                    const auto length = static_cast<quint16>(row[i]->size());
                    std::memcpy(buffer.data() + offsets[i], &length, sizeof length);
                    std::memcpy(buffer.data() + offsets[i] + 2, row[i]->data(), length);
                }
            }
            insert->execute(&status, handle, meta, buffer.data(), nullptr, nullptr);
            ++rows;
        }
        meta->release();
        insert->free(&status);
    }
    transaction.commitRetaining();
    status.dispose();
    return rows;
}

// The import does not need a wait panel here.
class SilentPanel : public platform::ui::WaitPanel
{
public:
    void show(const QString&, const QString&) override {}
    void setText(const QString&) override {}
    void hide() override {}
};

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
    const QString programFolder = temp.path();
    platform::os::ProgramFolder::setOverride(programFolder);
    const QString load = keep.isEmpty() ? programFolder + "/demo" : keep;

    const auto mapping = exchange::LoadMapping::read(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"));
    if (!mapping)
        fail(mapping.error());
    QStringList tables;
    for (const auto& t : mapping->tables)
        tables << t.table;

    platform::os::Settings settings(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    auto cipherTables = core::PriceCipherTables::fromSettings(settings);
    if (!cipherTables)
        fail(cipherTables.error());
    const core::PriceCipher cipher(std::move(cipherTables).value());

    // The load, as the server would send it (not timed).
    if (!QFile::exists(load + "/PRODUTO.json")) {
        tools::DemoLoadWriter writer(*mapping, tools::DemoLoadSize::scaled(scale));
        writer.setCipher(&cipher, tools::DemoLoadWriter::defaultEncipheredTables());
        if (Status s = writer.write(load); !s)
            fail(s.error());
    }
    qint64 bytes = 0;
    for (QDirIterator it(load, {"*.json"}, QDir::Files); it.hasNext();)
        bytes += QFileInfo(it.next()).size();
    std::int64_t largestTable = 0;

    const QString script = schemaScript(tables);
    QDir().mkpath(programFolder + "/DB");
    QDir().mkpath(programFolder + "/receber/tudo");
    QFile::copy(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/CONF.json"), programFolder + "/CONF.json");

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

    // Alternating rounds, each side into a fresh database every time; the best of each counts.
    constexpr int rounds = 3;
    std::int64_t ourRows = 0, bareRows = 0;
    double ourSeconds = 1e30, bareSeconds = 1e30;
    long peakGrowthKb = 0;
    double decodeSeconds = 0;
    QString tableCounts;
    std::int64_t decodedRows = 0;
    std::vector<BareTable> bare;
    for (int round = 0; round < rounds; ++round) {
        {
            for (QDirIterator it(load, {"*.json"}, QDir::Files); it.hasNext();) {
                const QString f = it.next();
                QFile::copy(f, programFolder + "/receber/tudo/" + QFileInfo(f).fileName());
            }
            const QString path = programFolder + QStringLiteral("/DB/ours%1.gdb").arg(round);
            Database db(path, script);
            SilentPanel panel;
            platform::ui::WaitPanelScope scope(panel);
            resetHighWater();
            const long before = residentHighWaterKb();
            QElapsedTimer timer;
            timer.start();
            const auto report = exchange::JsonDataImport(db.connection, *db.transaction).run();
            ourSeconds = std::min(ourSeconds, timer.nsecsElapsed() / 1e9);
            peakGrowthKb = std::max(peakGrowthKb, residentHighWaterKb() - before);
            ourRows = 0;
            for (const auto& t : report.tables) {
                if (!t.imported)
                    fail(QStringLiteral("%1: %2").arg(t.table, t.error));
                ourRows += t.rowsInserted;
                largestTable = std::max(largestTable, t.rowsInserted);
            }
            if (round == 0) {
                // The tables as the import left them, counted in the database.
                for (const auto& t : report.tables) {
                    platform::db::Statement count(db.connection, *db.transaction, "SELECT COUNT(*) FROM " + platform::db::quotedIdentifier(t.table));
                    count.execute();
                    tableCounts += QStringLiteral("  %1 %2 rows (file: %3 read, %4 left out)\n")
                                       .arg(t.table, -26).arg(count.field(0).asInt64(), 8).arg(t.rowsRead).arg(t.rowsLeftOut);
                }
                // The decoding that follows an import, on the rows that arrived enciphered.
                platform::db::Statement cpt(db.connection, *db.transaction, "SELECT CPT FROM PARAM_PE");
                cpt.execute();
                const QString cptText = cpt.field(0).asString();
                cpt.close();
                exchange::PriceColumnDecoder decoder(db.connection, *db.transaction, cipher);
                QElapsedTimer decodeTimer;
                decodeTimer.start();
                if (Status s = decoder.decipherTmpPriceColumns(cptText); !s)
                    fail(s.error());
                decodeSeconds = decodeTimer.nsecsElapsed() / 1e9;
                decodedRows = decoder.rowsDecoded();
            }
            db.connection.close();
            QFile::remove(path);
        }
        {
            const QString path = programFolder + QStringLiteral("/DB/bare%1.gdb").arg(round);
            Database db(path, script);
            if (bare.empty())
                for (const auto& t : mapping->tables)
                    bare.push_back(readBareTable(db.connection, *db.transaction, t, load + "/" + t.file + ".json"));
            QElapsedTimer timer;
            timer.start();
            bareRows = bareInsert(db.connection, *db.transaction, bare);
            bareSeconds = std::min(bareSeconds, timer.nsecsElapsed() / 1e9);
            db.connection.close();
            QFile::remove(path);
        }
    }

    std::printf("load: %lld rows in %lld tables, %.1f MB of JSON (largest table %lld rows)\n",
                static_cast<long long>(ourRows), static_cast<long long>(mapping->tables.size()), bytes / 1e6,
                static_cast<long long>(largestTable));
    std::printf("%s", qPrintable(tableCounts));
    std::printf("ImportJsonData     : %9.0f rows/s (%.2f s)\n", ourRows / ourSeconds, ourSeconds);
    std::printf("bare OO API insert : %9.0f rows/s (%.2f s)\n", bareRows / bareSeconds, bareSeconds);
    std::printf("(reading the files alone: %.2f s)\n", parseSeconds);
    std::printf("ratio (bare time / import time): %.3f  -> import takes %.1f%% longer\n", bareSeconds / ourSeconds,
                100.0 * (ourSeconds / bareSeconds - 1.0));
    std::printf("(best of %d alternating rounds each)\n", rounds);
    std::printf("peak resident memory growth during the import: %.1f MB (files: %.1f MB)\n", peakGrowthKb / 1024.0, bytes / 1e6);
    std::printf("DecipherTmpPriceColumns: %lld rows in %.2f s (%.0f rows/s)\n", static_cast<long long>(decodedRows), decodeSeconds,
                decodedRows / decodeSeconds);
    if (ourRows != bareRows)
        fail("the two sides inserted different row counts");
    return 0;
}
