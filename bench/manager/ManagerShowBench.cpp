// The order manager shown again and again through a day of work with enciphered prices, on the
// demo load of the given scale as the program's start and import made it (forced writes on):
// 500 orders of 20 items at full size (fewer with a smaller load, at least 25), each for a
// customer of the load through one of its branches, its items products of the load; before each
// showing one order's item written as the items list writes it (its text changed, that order's
// working copy refilled). A showing is what the window runs when it opens: FormShow, then the
// order list. 200 showings run in one session that lives as long as the program; the counters
// give the mean of the first and of the last 50.
//
// The floor is the bare reference: the same item write, then the statements a showing cannot do
// without (the plain-price scan, the check that the working copy matches the items, the unmark
// update) run directly, a commit, and the list's procedure read to its end. BM_ManagerShowing
// runs ours and the floor in turn in one session on one database, so that a machine whose speed
// drifts weighs on both alike.
// BM_ShowingWithFullRebuild is how a showing used to work (the whole working copy rebuilt and
// deciphered under a commit retaining, then the list), kept to show what the current showing
// saves.
//
//   bench_manager [--scale F]   (scale 1 = the full demo load; the database is made once per
//                                scale and kept in the build folder)
#include "BenchOptions.h"
#include "DemoOrderFolder.h"

#include "orders/items/ItemPriceText.h"
#include "orders/items/TextPrices.h"
#include "orders/manager/OrderManager.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using platform::db::Statement;
using platform::os::Money;

constexpr int FullSizeOrders = 500;
constexpr int ItemsPerOrder = 20;
constexpr int Showings = 200;
constexpr int Window = 50;
double scale = 1.0;

int orderCount()
{
    return std::max(25, int(std::lround(FullSizeOrders * scale)));
}

QString orderKey(int o)
{
    return QStringLiteral("%1").arg(o, 8, 10, QLatin1Char('0'));
}

// A fresh folder per benchmark, so that each starts from the same database.
struct Day
{
    DemoOrderFolder folder{scale};
    core::TDiretivas directives;
    std::unique_ptr<Statement> writeItem;
    std::vector<std::vector<int>> items; // each order's product codes
    int orders = orderCount();
    int written = 0;

    Day()
    {
        directives = folder.directives();
        directives.CPT = QStringLiteral("TAB1");
        directives.DEL_PED_10DIAS = QStringLiteral("N");
        // The customers with a branch, and the terms, of the load.
        const QStringList customers = folder.rows(QStringLiteral("SELECT COD_CLI, MIN(COD_FIL) FROM CLIENTE_FILIAL "
                                                                 "GROUP BY COD_CLI ORDER BY COD_CLI"));
        const QStringList terms = folder.rows(QStringLiteral("SELECT ID_PRAZO FROM PRAZO ORDER BY ID_PRAZO"));
        const QStringList productRows = folder.rows(QStringLiteral("SELECT COD_PROD, COD_FORN FROM PRODUTO ORDER BY COD_PROD"));
        if (customers.isEmpty() || terms.isEmpty() || productRows.size() < ItemsPerOrder)
            throw std::runtime_error("the demo load lacks customers, terms or products");
        Statement order(folder.db(), folder.sessao(),
                        QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, CODDESTINO, PRAZO, ENVIADO, FATURADO, DTCRIACAO) "
                                       "VALUES (:ID, :CLIENTE, :CODDESTINO, :PRAZO, 'N', 'N', CURRENT_TIMESTAMP)"));
        Statement item(folder.db(), folder.sessao(),
                       QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, CD_FORN, QTDE, PRECO, DESCONTO, CPRECO, "
                                      "CDESCONTO) VALUES (:ID, :CD_PROD, :CD_FORN, 1, 0, 0, :CPRECO, :CDESCONTO)"));
        for (int o = 1; o <= orders; ++o) {
            const QStringList customer = customers[(o - 1) % customers.size()].split(u'|');
            order.param(QStringLiteral("ID")).setString(orderKey(o));
            order.param(QStringLiteral("CLIENTE")).setInteger(customer[0].toInt());
            order.param(QStringLiteral("CODDESTINO")).setString(customer[1]);
            order.param(QStringLiteral("PRAZO")).setInteger(terms[(o - 1) % terms.size()].toInt());
            order.execute();
            // Each order's items spread over the whole product range, no two orders alike.
            std::vector<int>& codes = items.emplace_back();
            for (int i = 0; i < ItemsPerOrder; ++i) {
                const QStringList product =
                    productRows[(qsizetype(o) * 7919 + qsizetype(i) * productRows.size() / ItemsPerOrder) % productRows.size()]
                        .split(u'|');
                item.param(QStringLiteral("ID")).setString(orderKey(o));
                item.param(QStringLiteral("CD_PROD")).setInteger(product[0].toInt());
                item.param(QStringLiteral("CD_FORN")).setInteger(product[1].toInt());
                item.param(QStringLiteral("CPRECO")).setString(price(12345600 + o * 100 + i));
                item.param(QStringLiteral("CDESCONTO")).setString(price(33300));
                item.execute();
                codes.push_back(product[0].toInt());
            }
        }
        orders::items::refillWorkingCopy(folder.db(), folder.sessao(), &folder.priceCipher(), QStringLiteral("00000000"), true);
        folder.sessao().commitRetaining();
        writeItem = std::make_unique<Statement>(folder.db(), folder.sessao(),
                                                QStringLiteral("UPDATE PEDIDO_ITEM SET QTDE = QTDE + 1, CPRECO = :CPRECO "
                                                               "WHERE ID_PEDIDO = :ID AND CD_PROD = :CD_PROD"));
    }

    QString price(std::int64_t units) { return orders::items::encipherItemNumber(&folder.priceCipher(), Money::fromUnits(units)); }

    // One item of the next order written, and that order's working copy refilled, as a commit of
    // typed quantities does.
    void workOnAnOrder()
    {
        const int o = 1 + written % orders;
        writeItem->param(QStringLiteral("ID")).setString(orderKey(o));
        writeItem->param(QStringLiteral("CD_PROD")).setInteger(items[o - 1][written % ItemsPerOrder]);
        writeItem->param(QStringLiteral("CPRECO")).setString(price(10000000 + written));
        writeItem->execute();
        orders::items::refillWorkingCopy(folder.db(), folder.sessao(), &folder.priceCipher(), orderKey(o), false);
        folder.sessao().commitRetaining();
        ++written;
    }
};

// A showing: `steps`, then `list`; the means of its first and last Window showings, the list's
// own share counted apart.
struct Showing
{
    std::function<void()> steps;
    std::function<void()> list;
    double first = 0, last = 0, listFirst = 0, listLast = 0;

    void run(int n)
    {
        QElapsedTimer timer;
        timer.start();
        steps();
        const qint64 listed = timer.nsecsElapsed();
        list();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        const double listMs = ms - double(listed) / 1e6;
        if (n < Window) {
            first += ms / Window;
            listFirst += listMs / Window;
        }
        if (n >= Showings - Window) {
            last += ms / Window;
            listLast += listMs / Window;
        }
    }
    void report(benchmark::State& state, const std::string& prefix) const
    {
        state.counters[prefix + "first50_ms"] = first;
        state.counters[prefix + "last50_ms"] = last;
        state.counters[prefix + "list_first50_ms"] = listFirst;
        state.counters[prefix + "list_last50_ms"] = listLast;
    }
};

// Runs each showing Showings times, in turn (the order swapped every round, so that neither
// always follows the other), one order's item written before each; only the showings are timed.
void runDay(benchmark::State& state, Day& day, std::vector<std::pair<std::string, Showing*>> showings)
{
    for (auto _ : state) {
        for (auto& s : showings)
            *s.second = Showing{s.second->steps, s.second->list};
        for (int n = 0; n < Showings; ++n)
            for (std::size_t i = 0; i < showings.size(); ++i) {
                day.workOnAnOrder();
                showings[n % 2 ? showings.size() - 1 - i : i].second->run(n);
            }
        for (auto& s : showings)
            s.second->report(state, s.first);
    }
    state.SetItemsProcessed(state.iterations() * Showings);
}

// The window's list, read whole as the window reads it.
void listAll(orders::OrderManager& manager, int orders)
{
    if (manager.list().size() != orders)
        throw std::runtime_error("the order list lacks orders");
}

// Ours and the floor in one session on one database, showing in turn.
void BM_ManagerShowing(benchmark::State& state)
{
    Day day;
    auto& db = day.folder.db();
    auto& sessao = day.folder.sessao();
    orders::OrderManager manager(db, sessao, day.directives);
    manager.setPriceCipher(&day.folder.priceCipher());
    Showing ours{[&] { benchmark::DoNotOptimize(manager.FormShow()); }, [&] { listAll(manager, day.orders); }};
    Showing floor{[&] {
        Statement plain(db, sessao,
                        QStringLiteral("SELECT I.ID_PEDIDO FROM PEDIDO_ITEM I WHERE (I.CPRECO IS NULL)AND (I.CDESCONTO IS NULL)"));
        for (plain.execute(); !plain.eof(); plain.next()) {
        }
        benchmark::DoNotOptimize(orders::items::staleWorkingCopies(db, sessao));
        Statement unmark(db, sessao,
                         QStringLiteral("UPDATE PEDIDO SET ENVIADO = 'N' WHERE ENVIADO = '1' AND TRIM(COALESCE(FATURADO, '')) = 'S'"));
        unmark.execute();
        sessao.commit();
        sessao.start();
    }, [&] {
        Statement list(db, sessao, QStringLiteral("SELECT * FROM SP_CONSULTA_PEDIDO('T')"));
        int rows = 0;
        for (list.execute(); !list.eof(); list.next())
            ++rows;
        if (rows != day.orders)
            throw std::runtime_error("the order list lacks orders");
    }};
    runDay(state, day, {{"", &ours}, {"floor_", &floor}});
}

void BM_ShowingWithFullRebuild(benchmark::State& state)
{
    Day day;
    auto& db = day.folder.db();
    auto& sessao = day.folder.sessao();
    orders::OrderManager manager(db, sessao, day.directives);
    Showing old{[&] {
        platform::db::SavepointGuard step(sessao);
        orders::items::refillWorkingCopy(db, sessao, &day.folder.priceCipher(), QStringLiteral("00000000"), true);
        step.release();
        sessao.commitRetaining();
        Statement unmark(db, sessao,
                         QStringLiteral("UPDATE PEDIDO SET ENVIADO = 'N' WHERE ENVIADO = '1' AND TRIM(COALESCE(FATURADO, '')) = 'S'"));
        unmark.execute();
        sessao.commitRetaining();
    }, [&] { listAll(manager, day.orders); }};
    runDay(state, day, {{"", &old}});
}

BENCHMARK(BM_ManagerShowing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowingWithFullRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

// Prints the showing's means against the floor's, both from the one interleaved run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.counters.count("first50_ms"))
                m_counters[run.run_name.function_name] = run.counters;
        ConsoleReporter::ReportRuns(runs);
    }

    void printRatio() const
    {
        const auto ours = m_counters.find("BM_ManagerShowing");
        if (ours == m_counters.end() || !ours->second.count("floor_first50_ms"))
            return;
        const auto c = [&](const char* name) { return double(ours->second.at(name)); };
        std::printf("%d orders x %d items, %d showings each, ours and the floor in turn: showing %.1f / %.1f ms (first / "
                    "last %d; the list %.1f / %.1f), floor %.1f / %.1f ms (the list %.1f / %.1f), ratio %.2fx / %.2fx\n",
                    orderCount(), ItemsPerOrder, Showings, c("first50_ms"), c("last50_ms"), Window, c("list_first50_ms"),
                    c("list_last50_ms"), c("floor_first50_ms"), c("floor_last50_ms"), c("floor_list_first50_ms"),
                    c("floor_list_last50_ms"), c("first50_ms") / c("floor_first50_ms"), c("last50_ms") / c("floor_last50_ms"));
        if (const auto old = m_counters.find("BM_ShowingWithFullRebuild"); old != m_counters.end())
            std::printf("the old rebuild at each showing: %.1f / %.1f ms\n", double(old->second.at("first50_ms")),
                        double(old->second.at("last50_ms")));
    }

private:
    std::map<std::string, benchmark::UserCounters> m_counters;
};

} // namespace

int main(int argc, char** argv)
{
    // The demo load's import waits between its steps as the program does; that is no work here.
    qputenv("TESSORA_PAUSE_SCALE", "0");
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    scale = bench::option(app.arguments(), QStringLiteral("--scale"), QString::number(scale)).toDouble();
    {
        DemoOrderFolder load(scale);
        if (load.scalar(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")) != u"1") {
            std::fprintf(stderr, "the demo database has no forced writes\n");
            return 1;
        }
        std::printf("%s products and %s customers in the demo load (scale %g), forced writes on\n",
                    qPrintable(load.scalar(QStringLiteral("SELECT COUNT(*) FROM PRODUTO"))),
                    qPrintable(load.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTE"))), scale);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio();
    benchmark::Shutdown();
    return 0;
}
