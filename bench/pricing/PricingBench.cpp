// The pricing's exact arithmetic against bare references in the same run:
// - the totals of a 2,000-item order (net unit prices truncated to cents, totals with and
//   without ST per line) through sumItems, against a bare loop over the same integers;
// - the local ST of regime 4 (the longest formula) through computeLocalST's exact decimals,
//   against the same formula in doubles (fast, but not exact: the reference for speed only).
#include "orders/pricing/ExactDecimal.h"
#include "orders/pricing/LocalST.h"
#include "orders/pricing/OrderTotals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace orders::pricing;

std::vector<TotalsItem> order()
{
    std::vector<TotalsItem> items;
    for (int i = 0; i < 2000; ++i)
        items.push_back({1 + i % 37, Money::fromUnits(10000 + 7919 * i % 900000), Money::fromUnits(333 * (i % 40)),
                         Money::fromUnits(i % 5 * 12345), 1 + i % 3});
    return items;
}

void totalsSumItems(benchmark::State& state)
{
    const auto items = order();
    core::TDiretivas d = core::defaultDirectives();
    d.USA_ST = "S";
    d.SEPARA_LINHA = "N";
    TotalsHeader header;
    std::vector<ProductLine> lines;
    for (auto _ : state)
        benchmark::DoNotOptimize(sumItems(items, header, d, lines));
}
BENCHMARK(totalsSumItems);

void totalsBare(benchmark::State& state)
{
    const auto items = order();
    for (auto _ : state) {
        std::int64_t total[3] = {0, 0, 0};
        std::int64_t totalST[3] = {0, 0, 0};
        for (const TotalsItem& item : items) {
            // units of 1/10000: net = price x (1000000 - d) / 1000000, cut to cents.
            const ExactDecimal::Wide exact = ExactDecimal::Wide(item.PRECO.units()) * (1000000 - item.DESCONTO.units());
            const std::int64_t net = std::int64_t(exact / 100000000) * 100;
            const int line = item.CDLINHA <= 1 ? 0 : item.CDLINHA == 2 ? 1 : 2;
            total[line] += net * item.QTDE;
            totalST[line] += (net + item.ST.units()) * item.QTDE;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(totalST);
    }
}
BENCHMARK(totalsBare);

TaxParameters regime4()
{
    TaxParameters t;
    t.regime = 4;
    t.PRECO_IVA = Money::fromUnits(523456);
    t.BASEICMSRET = Money::fromUnits(403300);
    t.REDUTORBASEICMSRET = Money::fromUnits(105000);
    t.ALIQUOTAICMSRET = Money::fromUnits(180000);
    t.ALIQUOTAICMS = Money::fromUnits(120000);
    t.BASEICMSNOR = Money::fromUnits(15000);
    return t;
}

void localSTExact(benchmark::State& state)
{
    const TaxParameters t = regime4();
    std::int64_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeLocalST(t, Money::fromUnits(333 * (++i % 40)), Money::fromUnits(312345)));
}
BENCHMARK(localSTExact);

void localSTDouble(benchmark::State& state)
{
    const TaxParameters t = regime4();
    const auto v = [](Money m) { return double(m.units()) / 10000.0; };
    std::int64_t i = 0;
    for (auto _ : state) {
        const double k = 1 - double(333 * (++i % 40)) / 1000000.0;
        const double e = k * v(t.PRECO_IVA) * (1 + v(t.BASEICMSRET) / 100) * (1 - v(t.REDUTORBASEICMSRET) / 100) *
                             v(t.ALIQUOTAICMSRET) / 100 -
                         k * v(t.PRECO_IVA) * (1 - v(t.BASEICMSNOR) / 100) * v(t.ALIQUOTAICMS) / 100;
        const double st = e < 0 ? 0 : e;
        benchmark::DoNotOptimize(std::llround(st * 10000));
        benchmark::DoNotOptimize(std::llround((31.2345 * k + st) * 10000));
    }
}
BENCHMARK(localSTDouble);

} // namespace

BENCHMARK_MAIN();
