// Committing 200 typed lines into a new order through ItemCommit (item list read, one statement
// per row, the order stamp, commit retaining) against a bare prepared insert of the same rows in
// the same database and transaction followed by the same commit retaining. Plain prices; the
// order's items are removed between iterations outside the timing.
#include "DemoOrderFolder.h"

#include "orders/OrderSession.h"
#include "orders/items/ItemCommit.h"
#include "platform/db/Statement.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using orders::items::TypedLine;
using platform::os::Money;

constexpr int LineCount = 200;

struct Fixture
{
    DemoOrderFolder folder;
    std::unique_ptr<orders::OrderSession> session;
    QList<TypedLine> lines;

    Fixture()
    {
        core::TDiretivas dir = folder.directives();
        dir.CPT = QStringLiteral("NULL");
        session = std::make_unique<orders::OrderSession>(folder.db(), folder.sessao(), dir, folder.folder().path());
        session->open(-1);
        for (int i = 0; i < LineCount; ++i) {
            TypedLine l;
            l.CODIGO = 900000 + i;
            l.QTDE = 1 + i % 17;
            l.PRECO = Money::fromUnits(123456 + i * 100);
            l.VRLIQ = l.PRECO.truncatedToCents();
            l.PRAZO = 3;
            lines << l;
        }
    }
    void clear()
    {
        folder.exec(QStringLiteral("DELETE FROM PEDIDO_ITEM WHERE ID_PEDIDO = '%1'").arg(session->orderKey()));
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

BENCHMARK(BM_BarePreparedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemCommit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
