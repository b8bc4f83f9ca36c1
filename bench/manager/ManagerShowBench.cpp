// What the order manager does each time it shows with enciphered prices: the working copy of
// every order's items rebuilt from their texts (SP_INSERE_ITEM_TMP, each text deciphered, each
// row written back), here 100 orders of 20 items, all under one savepoint and a commit
// retaining. The bare reference runs the same procedure and writes the same rows with one
// prepared update of values known beforehand, without deciphering.
#include "DemoOrderFolder.h"

#include "core/schema/ProcedureCatalogue.h"
#include "orders/items/TextPrices.h"
#include "orders/manager/OrderManager.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

namespace {

using platform::os::Money;

constexpr int Orders = 100;
constexpr int ItemsPerOrder = 20;

struct Fixture
{
    DemoOrderFolder folder;
    core::TDiretivas directives;
    QList<orders::items::ItemRowKey> keys;

    Fixture()
    {
        directives = folder.directives();
        directives.CPT = QStringLiteral("TAB1");
        platform::db::Statement order(folder.db(), folder.sessao(),
                                      QStringLiteral("INSERT INTO PEDIDO (ID, CLIENTE, ENVIADO, FATURADO, DTCRIACAO) "
                                                     "VALUES (:ID, 1, 'N', 'N', CURRENT_TIMESTAMP)"));
        platform::db::Statement item(folder.db(), folder.sessao(),
                                     QStringLiteral("INSERT INTO PEDIDO_ITEM (ID_PEDIDO, CD_PROD, QTDE, PRECO, DESCONTO, CPRECO, "
                                                    "CDESCONTO) VALUES (:ID, :CD_PROD, 1, 0, 0, :CPRECO, :CDESCONTO)"));
        for (int o = 1; o <= Orders; ++o) {
            const QString id = QStringLiteral("%1").arg(o, 8, 10, QLatin1Char('0'));
            order.param(QStringLiteral("ID")).setString(id);
            order.execute();
            for (int i = 0; i < ItemsPerOrder; ++i) {
                const int product = 900000 + i;
                item.param(QStringLiteral("ID")).setString(id);
                item.param(QStringLiteral("CD_PROD")).setInteger(product);
                item.param(QStringLiteral("CPRECO"))
                    .setString(orders::items::encipherItemPrice(&folder.priceCipher(), Money::fromUnits(12345600 + o * 100 + i)));
                item.param(QStringLiteral("CDESCONTO"))
                    .setString(orders::items::encipherItemPrice(&folder.priceCipher(), Money::fromUnits(33300)));
                item.execute();
                keys << orders::items::ItemRowKey{id, product, -1, 0, QStringLiteral("UN")};
            }
        }
        folder.sessao().commitRetaining();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ManagerShowingRebuildsTheWorkingCopy(benchmark::State& state)
{
    Fixture& f = fixture();
    orders::OrderManager manager(f.folder.db(), f.folder.sessao(), f.directives);
    manager.setPriceCipher(&f.folder.priceCipher());
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.convertPlainPrices());
    state.SetItemsProcessed(state.iterations() * Orders * ItemsPerOrder);
}

void BM_BareRebuild(benchmark::State& state)
{
    Fixture& f = fixture();
    auto& sessao = f.folder.sessao();
    platform::db::Statement refill(f.folder.db(), sessao, core::procedureContract(core::Procedure::SP_INSERE_ITEM_TMP).execute());
    platform::db::Statement write(f.folder.db(), sessao,
                                  QStringLiteral("UPDATE TMP_PEDIDO_ITEM SET PRECO=:PRECO,DESCONTO=:DESCONTO WHERE "
                                                 "(ID_PEDIDO=:OLD_ID_PEDIDO)AND (CD_PROD=:OLD_CD_PROD)AND (CD_KIT=:OLD_CD_KIT)"
                                                 "AND (BONIFICADO=:OLD_BONIFICADO)AND (UNIDADE=:OLD_UNIDADE)"));
    for (auto _ : state) {
        platform::db::SavepointGuard step(sessao);
        refill.param(QStringLiteral("P_PEDIDO")).setString(QStringLiteral("00000000"));
        refill.param(QStringLiteral("P_TODOS")).setInteger(1);
        refill.execute();
        for (const auto& key : f.keys) {
            write.param(QStringLiteral("PRECO")).setMoney(Money::fromUnits(12345600));
            write.param(QStringLiteral("DESCONTO")).setMoney(Money::fromUnits(33300));
            key.bindOld(write);
            write.execute();
        }
        step.release();
        sessao.commitRetaining();
    }
    state.SetItemsProcessed(state.iterations() * Orders * ItemsPerOrder);
}

BENCHMARK(BM_BareRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerShowingRebuildsTheWorkingCopy)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
