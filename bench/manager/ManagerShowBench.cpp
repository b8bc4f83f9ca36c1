// The order manager shown again and again through a day of work with enciphered prices: 500
// orders of 20 items, and before each showing one order's item written as the items list writes
// it (its text changed, that order's working copy refilled). 200 showings run in one session
// that lives as long as the program; the counters give the mean of the first and of the last 50.
//
// BM_ShowingFloor is the bare reference: the same item write, then the statements a showing
// cannot do without (the plain-price scan, the check that the working copy matches the items,
// the unmark update) run directly, and a commit. BM_ShowingWithFullRebuild is how a showing
// used to work (the whole working copy rebuilt and deciphered under a commit retaining), kept
// to show what the current showing saves.
#include "DemoOrderFolder.h"

#include "orders/items/TextPrices.h"
#include "orders/manager/OrderManager.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using platform::db::Statement;
using platform::os::Money;

constexpr int Orders = 500;
constexpr int ItemsPerOrder = 20;
constexpr int Showings = 200;
constexpr int Window = 50;

QString orderKey(int o)
{
    return QStringLiteral("%1").arg(o, 8, 10, QLatin1Char('0'));
}

// A fresh folder per benchmark, so that each starts from the same database.
struct Day
{
    DemoOrderFolder folder;
    core::TDiretivas directives;
    std::unique_ptr<Statement> writeItem;
    int written = 0;

    Day()
    {
        directives = folder.directives();
        directives.CPT = QStringLiteral("TAB1");
        directives.DEL_PED_10DIAS = QStringLiteral("N");
        Statement order(folder.db(), folder.sessao(),
                        QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) "
                                       "VALUES (:ID, 1, 'N', 'N', CURRENT_TIMESTAMP)"));
        Statement item(folder.db(), folder.sessao(),
                       QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CPRECO, "
                                      "CDESCONTO) VALUES (:ID, :CD_PROD, 1, 0, 0, :CPRECO, :CDESCONTO)"));
        for (int o = 1; o <= Orders; ++o) {
            order.param(QStringLiteral("ID")).setString(orderKey(o));
            order.execute();
            for (int i = 0; i < ItemsPerOrder; ++i) {
                item.param(QStringLiteral("ID")).setString(orderKey(o));
                item.param(QStringLiteral("CD_PROD")).setInteger(900000 + i);
                item.param(QStringLiteral("CPRECO")).setString(price(12345600 + o * 100 + i));
                item.param(QStringLiteral("CDESCONTO")).setString(price(33300));
                item.execute();
            }
        }
        orders::items::refillWorkingCopy(folder.db(), folder.sessao(), &folder.priceCipher(), QStringLiteral("00000000"), true);
        folder.sessao().commitRetaining();
        writeItem = std::make_unique<Statement>(folder.db(), folder.sessao(),
                                                QStringLiteral("UPDATE PEDIDO_ITEM SET QTDE = QTDE + 1, CPRECO = :CPRECO "
                                                               "WHERE ID_PEDIDO = :ID AND CD_PROD = :CD_PROD"));
    }

    QString price(std::int64_t units) { return orders::items::encipherItemPrice(&folder.priceCipher(), Money::fromUnits(units)); }

    // One item of the next order written, and that order's working copy refilled, as a commit of
    // typed quantities does.
    void workOnAnOrder()
    {
        const int o = 1 + written % Orders;
        writeItem->param(QStringLiteral("ID")).setString(orderKey(o));
        writeItem->param(QStringLiteral("CD_PROD")).setInteger(900000 + written % ItemsPerOrder);
        writeItem->param(QStringLiteral("CPRECO")).setString(price(10000000 + written));
        writeItem->execute();
        orders::items::refillWorkingCopy(folder.db(), folder.sessao(), &folder.priceCipher(), orderKey(o), false);
        folder.sessao().commitRetaining();
        ++written;
    }
};

// Runs `show` Showings times after a write each, timing only the showing.
template<typename Show>
void runDay(benchmark::State& state, Day& day, Show show)
{
    for (auto _ : state) {
        double first = 0, last = 0;
        for (int n = 0; n < Showings; ++n) {
            day.workOnAnOrder();
            QElapsedTimer timer;
            timer.start();
            show();
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            if (n < Window)
                first += ms;
            if (n >= Showings - Window)
                last += ms;
        }
        state.counters["first50_ms"] = first / Window;
        state.counters["last50_ms"] = last / Window;
    }
    state.SetItemsProcessed(state.iterations() * Showings);
}

void BM_ManagerShowing(benchmark::State& state)
{
    Day day;
    orders::OrderManager manager(day.folder.db(), day.folder.sessao(), day.directives);
    manager.setPriceCipher(&day.folder.priceCipher());
    runDay(state, day, [&] { benchmark::DoNotOptimize(manager.FormShow()); });
}

void BM_ShowingFloor(benchmark::State& state)
{
    Day day;
    auto& db = day.folder.db();
    auto& sessao = day.folder.sessao();
    runDay(state, day, [&] {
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
    });
}

void BM_ShowingWithFullRebuild(benchmark::State& state)
{
    Day day;
    auto& db = day.folder.db();
    auto& sessao = day.folder.sessao();
    runDay(state, day, [&] {
        platform::db::SavepointGuard step(sessao);
        orders::items::refillWorkingCopy(db, sessao, &day.folder.priceCipher(), QStringLiteral("00000000"), true);
        step.release();
        sessao.commitRetaining();
        Statement unmark(db, sessao,
                         QStringLiteral("UPDATE PEDIDO SET ENVIADO = 'N' WHERE ENVIADO = '1' AND TRIM(COALESCE(FATURADO, '')) = 'S'"));
        unmark.execute();
        sessao.commitRetaining();
    });
}

BENCHMARK(BM_ShowingFloor)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ManagerShowing)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ShowingWithFullRebuild)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
