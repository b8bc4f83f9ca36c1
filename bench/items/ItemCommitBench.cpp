// Committing 200 typed lines into a new order through ItemCommit (item list read, one statement
// per row, the order stamp, commit retaining) against a bare prepared insert of the same rows in
// the same database and transaction followed by the same commit retaining. The database holds
// the demo load of the given scale as the program's start and import made it (forced writes on),
// and the lines are products of that load spread over its whole range. Plain prices; the
// order's items are removed between iterations outside the timing.
//
//   bench_items [--scale F]   (scale 1 = the full demo load; the database is made once per scale
//                              and kept in the build folder)
#include "BenchOptions.h"
#include "DemoOrderFolder.h"

#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "platform/db/Statement.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using orders::items::TypedLine;
using platform::os::Money;

constexpr int LineCount = 200;
double scale = 1.0;

struct Fixture
{
    DemoOrderFolder folder{scale};
    std::unique_ptr<orders::OrderSession> session;
    QList<TypedLine> lines;

    Fixture()
    {
        core::TDiretivas dir = folder.directives();
        dir.CPT = QStringLiteral("NULL");
        session = std::make_unique<orders::OrderSession>(folder.db(), folder.sessao(), dir, folder.folder().path());
        session->open(-1);
        const QStringList products = folder.rows(QStringLiteral("SELECT COD_PROD, COD_FORN FROM PRODUTO ORDER BY COD_PROD"));
        if (products.size() < LineCount)
            throw std::runtime_error("the demo load holds fewer products than the lines to commit");
        for (int i = 0; i < LineCount; ++i) {
            const QStringList product = products[qsizetype(i) * products.size() / LineCount].split(u'|');
            TypedLine l;
            l.CODIGO = product[0].toInt();
            l.COD_FORN = product[1].toInt();
            l.QTDE = 1 + i % 17;
            l.PRECO = Money::fromUnits(123456 + i * 100);
            l.VRLIQ = l.PRECO.truncatedToCents();
            l.PRAZO = 3;
            lines << l;
        }
        if (folder.scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) != u"1")
            throw std::runtime_error("the demo database has no forced writes");
        std::printf("%d products in the demo load (scale %g), forced writes on\n", int(products.size()), scale);
    }
    // The order's items removed and, with a real commit and a read of the order's items, their
    // old versions collected now, so that no iteration pays for the one before.
    void clear()
    {
        const QString key = session->orderKey();
        folder.exec(QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key));
        folder.sessao().commitAtSafePoint();
        folder.scalar(QStringLiteral("SELECT COUNT(*) FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(key));
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ItemCommit(benchmark::State& state)
{
    Fixture& f = fixture();
    orders::items::ItemCommit commit(*f.session, nullptr);
    for (auto _ : state) {
        const auto out = commit.commit(f.lines);
        if (out.written != LineCount)
            state.SkipWithError("commit failed");
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
    }
}

void BM_BarePreparedInsert(benchmark::State& state)
{
    Fixture& f = fixture();
    platform::db::Statement insert(f.folder.db(), f.folder.sessao(),
                                   QStringLiteral("INSERT INTO PEDIDO_ITEM(ID_PEDIDO,CD_PROD,PZ,QTDE,PRECO,DESCONTO,CD_FORN,"
                                                  "CD_KIT,BONIFICADO,ST,UNIDADE,ID_COND_ORIG)VALUES(:ID_PEDIDO,:CD_PROD,:PZ,"
                                                  ":QTDE,:PRECO,:DESCONTO,:CD_FORN,-1,0,0,'UN',:ID_COND_ORIG)"));
    const QString key = f.session->orderKey();
    for (auto _ : state) {
        for (const TypedLine& l : f.lines) {
            insert.param(QStringLiteral("ID_PEDIDO")).setString(key);
            insert.param(QStringLiteral("CD_PROD")).setInteger(l.CODIGO);
            insert.param(QStringLiteral("PZ")).setInteger(l.PRAZO);
            insert.param(QStringLiteral("QTDE")).setInteger(l.QTDE);
            insert.param(QStringLiteral("PRECO")).setMoney(l.PRECO);
            insert.param(QStringLiteral("DESCONTO")).setMoney(l.DESCONTO);
            insert.param(QStringLiteral("CD_FORN")).setInteger(l.COD_FORN);
            insert.param(QStringLiteral("ID_COND_ORIG")).setNull();
            insert.execute();
        }
        f.folder.sessao().commitRetaining();
        state.PauseTiming();
        f.clear();
        state.ResumeTiming();
    }
}

// Alternating short runs in real time (the commit waits for the disk), so that a busy machine
// disturbs both sides alike; the best of each counts.
constexpr int Rounds = 5;

void registerRounds()
{
    for (int i = 0; i < Rounds; ++i) {
        const std::string suffix = "_round" + std::to_string(i);
        benchmark::RegisterBenchmark(("BM_BarePreparedInsert" + suffix).c_str(), BM_BarePreparedInsert)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
        benchmark::RegisterBenchmark(("BM_ItemCommit" + suffix).c_str(), BM_ItemCommit)
            ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
    }
}

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            std::string name = run.run_name.function_name;
            name.erase(name.find("_round"));
            auto& best = m_best[name];
            const double ms = run.GetAdjustedRealTime();
            if (best == 0 || ms < best)
                best = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const
    {
        const auto ours = m_best.find("BM_ItemCommit");
        const auto bare = m_best.find("BM_BarePreparedInsert");
        if (ours != m_best.end() && bare != m_best.end() && bare->second > 0)
            std::printf("%d typed lines: ItemCommit %.2f ms, bare insert %.2f ms, ratio %.2fx (best of %d alternating runs each)\n",
                        LineCount, ours->second, bare->second, ours->second / bare->second, Rounds);
    }

private:
    std::map<std::string, double> m_best;
};

} // namespace

int main(int argc, char** argv)
{
    // The demo load's import waits between its steps as the program does; that is no work here.
    qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    scale = bench::option(app.arguments(), QStringLiteral("--scale"), QString::number(scale)).toDouble();
    fixture();
    registerRounds();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
