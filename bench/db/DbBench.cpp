// One prepared insert executed for many rows through our statements, then committed, against a
// bare loop over the engine's OO API that fills the same message by hand from the same rows
// (text to UTF-8, money to its scaled integer, the timestamp to the engine's encoding) and
// commits through the engine. Both run in one database with forced writes on, as the program's
// database has them, in one transaction committed retaining after each iteration's rows, so
// both wait for the same writes. Real time counts (the commit waits for the disk); the ratio
// shows what the layer (named parameters, value conversion, blob-free binding) costs over the
// engine itself.
#include "platform/db/Connection.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <firebird/Interface.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::os::Money;

// Each timed iteration executes the insert 2,000 times and then commits retaining once.
constexpr int rowsPerIteration = 2000;

// id is qint64 here, but the bare side narrows it to qint32 for the INTEGER column.
struct Row
{
    qint64 id;
    QString nome;
    Money preco;
    QDateTime quando;
};

// Holds one database in a temporary folder, the ITEM table and one transaction shared by every run
// of both benchmarks. The rows are built here, so building them is not timed.
struct Fixture
{
    QTemporaryDir dir;
    platform::db::Connection connection;
    std::unique_ptr<platform::db::Transaction> transaction;
    std::vector<Row> rows;

    Fixture()
    {
        platform::db::ConnectionParams params;
        params.database = dir.filePath("bench.gdb");
        connection.create(params); // forced writes on, as the program creates its database
        transaction = std::make_unique<platform::db::Transaction>(connection);
        platform::db::Statement ddl(connection, *transaction,
                                    "CREATE TABLE ITEM (ID INTEGER, NOME VARCHAR(40), PRECO NUMERIC(15,4), QUANDO TIMESTAMP)");
        ddl.execute();
        // The table's creation is committed before any statement uses it.
        transaction->commit();
        platform::db::Statement forced(connection, *transaction, "SELECT MON$FORCED_WRITES FROM MON$DATABASE");
        forced.execute();
        // A database without forced writes would not make the commit wait for the disk, and the
        // times would not reflect the program's database.
        if (forced.field(0).asInteger() != 1)
            throw std::runtime_error("the bench database was made without forced writes");
        forced.close();

        // Row i = 3, for example, gets the name "Produto 3 ação ç", the price fromUnits(12366) and
        // the time 08:00:03. The non-ASCII letters make the UTF-8 conversion do real work.
        const QDateTime base(QDate(2026, 12, 16), QTime(8, 0));
        for (int i = 0; i < rowsPerIteration; ++i) {
            rows.push_back({i, QStringLiteral("Produto %1 ação ç").arg(i), Money::fromUnits(12345 + i * 7),
                            base.addSecs(i)});
        }
    }
};

// A function-local static, built on the first call and shared by all rounds. ITEM grows by 2,000
// rows per iteration and is never emptied.
Fixture& fixture()
{
    static Fixture f;
    return f;
}

// Prepares the statement and looks up the four named parameters once, outside the loop. Only
// setting values, executing and the retaining commit are timed.
void BM_LayerInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    platform::db::Statement insert(f.connection, *f.transaction,
                                   "INSERT INTO ITEM (ID, NOME, PRECO, QUANDO) VALUES (:ID, :NOME, :PRECO, :QUANDO)");
    insert.prepare();
    platform::db::Param& id = insert.param("ID");
    platform::db::Param& nome = insert.param("NOME");
    platform::db::Param& preco = insert.param("PRECO");
    platform::db::Param& quando = insert.param("QUANDO");
    for (auto _ : state) {
        for (const Row& row : f.rows) {
            id.setInteger(row.id);
            nome.setString(row.nome);
            preco.setMoney(row.preco);
            quando.setDateTime(row.quando);
            insert.execute();
        }
        // Makes the iteration's rows durable and keeps the shared transaction open for the next
        // iteration and for the other benchmark.
        f.transaction->commitRetaining();
    }
    state.SetItemsProcessed(state.iterations() * rowsPerIteration);
}

// Reuses the layer's attachment and transaction handle, prepares a positional insert and fills the
// input message by hand at the offsets given by the metadata.
void BM_BareInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    using namespace Firebird;
    IMaster* master = fb_get_master_interface();
    ThrowStatusWrapper status(master->getStatus());
    IAttachment* attachment = f.connection.attachment();
    ITransaction* transaction = f.transaction->handleForUse();
    IStatement* insert = attachment->prepare(&status, transaction, 0,
                                             "INSERT INTO ITEM (ID, NOME, PRECO, QUANDO) VALUES (?, ?, ?, ?)", 3,
                                             IStatement::PREPARE_PREFETCH_METADATA);
    IMessageMetadata* meta = insert->getInputMetadata(&status);
    std::vector<unsigned char> buffer(meta->getMessageLength(&status) + 16);
    unsigned char* data = buffer.data();
    unsigned offsets[4];
    unsigned nulls[4];
    // The null indicators are cleared once. No parameter is ever null, so the loop never touches
    // them again.
    for (unsigned i = 0; i < 4; ++i) {
        offsets[i] = meta->getOffset(&status, i);
        nulls[i] = meta->getNullOffset(&status, i);
        std::memset(data + nulls[i], 0, sizeof(short));
    }
    // The engine reports the scale of NUMERIC(15,4) as -4, so scale is 4 and the price goes in as
    // an integer count of ten-thousandths: 12.3456 becomes 123456.
    const int scale = -meta->getScale(&status, 2);
    // The Julian Day Number of 17 November 1858, the engine's day zero. Under this epoch, 18
    // November 1858 is stored as 1.
    const qint64 julianDayOfIscEpoch = 2400001;

    for (auto _ : state) {
        for (const Row& row : f.rows) {
            const qint32 id = static_cast<qint32>(row.id);
            std::memcpy(data + offsets[0], &id, sizeof id);
            const QByteArray nome = row.nome.toUtf8();
            // VARCHAR in the message is a 2-byte length followed by the UTF-8 bytes.
            const auto length = static_cast<quint16>(nome.size());
            std::memcpy(data + offsets[1], &length, sizeof length);
            std::memcpy(data + offsets[1] + 2, nome.constData(), length);
            const qint64 preco = *row.preco.toScaled(scale, platform::os::Rounding::HalfAwayFromZero);
            std::memcpy(data + offsets[2], &preco, sizeof preco);
            ISC_TIMESTAMP ts;
            ts.timestamp_date = static_cast<ISC_DATE>(row.quando.date().toJulianDay() - julianDayOfIscEpoch);
            // The engine counts time of day in units of 100 µs. For example, 08:00:03 is
            // 28,803,000 ms, times 10 = 288,030,000.
            ts.timestamp_time = static_cast<ISC_TIME>(row.quando.time().msecsSinceStartOfDay()) * 10;
            std::memcpy(data + offsets[3], &ts, sizeof ts);
            insert->execute(&status, transaction, meta, data, nullptr, nullptr);
        }
        transaction->commitRetaining(&status);
    }
    state.SetItemsProcessed(state.iterations() * rowsPerIteration);
    // The metadata is released and the statement freed after the timed loop; the status is
    // disposed last.
    meta->release();
    insert->free(&status);
    status.dispose();
}

// Alternating short runs, so that a busy machine disturbs both sides alike; the best of each counts.
constexpr int rounds = 5;

// Registers five pairs that differ only by a "_roundN" suffix, alternating layer and bare. Each is
// reported in real time in milliseconds and runs for at least 0.5 s.
void registerRounds()
{
    for (int i = 0; i < rounds; ++i) {
        const std::string suffix = "_round" + std::to_string(i);
        benchmark::RegisterBenchmark(("BM_LayerInsert" + suffix).c_str(), BM_LayerInsert)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
        benchmark::RegisterBenchmark(("BM_BareInsert" + suffix).c_str(), BM_BareInsert)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
    }
}

// Strips the round suffix, keeps the least real time and the least CPU time per benchmark from
// iteration runs only, and then prints as the console reporter does.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                std::string name = run.run_name.function_name;
                const auto round = name.find("_round");
                if (round != std::string::npos)
                    name.erase(round);
                auto& best = m_times[name];
                const double real = run.GetAdjustedRealTime();
                // A value of 0 means not yet set, so the first run is taken as it is.
                if (best.real == 0 || real < best.real)
                    best.real = real;
                const double cpu = run.GetAdjustedCPUTime();
                if (best.cpu == 0 || cpu < best.cpu)
                    best.cpu = cpu;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const
    {
        const auto ours = m_times.find("BM_LayerInsert");
        const auto bare = m_times.find("BM_BareInsert");
        // Prints only when both sides have results. Above 1 means the layer is slower: 6.0 ms
        // against 5.0 ms prints 1.200x.
        if (ours != m_times.end() && bare != m_times.end() && bare->second.real > 0 && bare->second.cpu > 0)
            std::printf("prepared insert of %d rows and commit: our layer %.2f ms, the bare OO API loop %.2f ms: %.3fx "
                        "(CPU %.3fx; best of %d alternating runs each)\n",
                        rowsPerIteration, ours->second.real, bare->second.real, ours->second.real / bare->second.real,
                        ours->second.cpu / bare->second.cpu, rounds);
    }

private:
    struct Best
    {
        double real = 0, cpu = 0;
    };
    std::map<std::string, Best> m_times; // the best time per iteration
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    registerRounds();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    // The retaining commits have already made the rows durable. This only ends the shared
    // transaction before the connection closes.
    fixture().transaction->rollback();
    fixture().connection.close();
    return 0;
}
