/*
 * Works out the ST of one unit of a product. TaxParameters::of copies the row's tax columns
 * together with the caller's default ST and regime, and computeLocalST applies the regime's
 * formula to the discounted price. The arithmetic runs in ExactDecimal and becomes Money only in
 * the final rounding.
 */
#include "orders/pricing/LocalST.h"

#include "orders/pricing/PriceMath.h"

#include <optional>

namespace orders::pricing {

namespace {

using X = ExactDecimal;

X x(Money m)
{
    return X::fromMoney(m);
}

// The amount read as a percentage and turned into a fraction of one by percentFraction, as every
// rate and base in the formulas is used.
X pct(Money m)
{
    return X::fromMoney(m).percentFraction();
}

const X One = X::fromInteger(1);

// E of the regime; nothing where the default ST stands.
std::optional<X> regimeValue(const TaxParameters& t, const X& k, const X& p)
{
    // k is the discount factor and p the undiscounted price. Regimes 1 and 3 use the PMC or IVA
    // price in place of p.
    switch (t.regime) {
    case 1:
        return x(t.PRECO_PMC) * (One - pct(t.REDUTORBASEICMSRET)) * pct(t.ALIQUOTAICMS) -
               x(t.PRECO_IVA) * k * pct(t.ALIQUOTAICMS);
    case 2:
        // computeLocalST clamps this -1 to 0, so regime 2 gives an ST of 0 rather than the default
        // ST.
        return X::fromInteger(-1);
    case 3:
        return k * x(t.PRECO_PMC) * (One + pct(t.BASEICMSNOR)) * pct(t.BASEICMSRET) -
               k * x(t.PRECO_PMC) * pct(t.REDUTORBASEICMSRET) * pct(t.BASEICMSRET);
    case 4:
        // Regime 4 takes the first branch whose test holds: a positive BASEICMSRET, then a
        // positive REDUTORBASEICMSRET, then a positive PRECO_FP or both bases zero. Only when none
        // holds does the default ST apply.
        if (t.BASEICMSRET > Money())
            return k * x(t.PRECO_IVA) * (One + pct(t.BASEICMSRET)) * (One - pct(t.REDUTORBASEICMSRET)) *
                       pct(t.ALIQUOTAICMSRET) -
                   k * x(t.PRECO_IVA) * (One - pct(t.BASEICMSNOR)) * pct(t.ALIQUOTAICMS);
        if (t.REDUTORBASEICMSRET > Money())
            return x(t.PRECO_PMC) * (One - pct(t.REDUTORBASEICMSRET)) * pct(t.ALIQUOTAICMSRET) -
                   p * k * (One - pct(t.BASEICMSNOR)) * pct(t.ALIQUOTAICMS);
        if (t.PRECO_FP > Money() || (t.BASEICMSRET.isZero() && t.REDUTORBASEICMSRET.isZero()))
            return x(t.PRECO_FP) * pct(t.ALIQUOTAICMSRET) - p * k * (One - pct(t.BASEICMSNOR)) * pct(t.ALIQUOTAICMS);
        return std::nullopt;
    case 5:
        return x(t.PRECO_FP) * (One + pct(t.BASEICMSRET)) * pct(t.ALIQUOTAICMSRET) - p * k * pct(t.ALIQUOTAICMS);
    default:
        return std::nullopt;
    }
}

} // namespace

TaxParameters TaxParameters::of(const ProductRow& row, Money defaultST, int regime)
{
    TaxParameters t;
    t.PRECO_IVA = row.PRECO_IVA;
    t.PRECO_PMC = row.PRECO_PMC;
    t.PRECO_FP = row.PRECO_FP;
    t.ALIQUOTAICMSRET = row.ALIQUOTAICMSRET;
    t.ALIQUOTAICMS = row.ALIQUOTAICMS;
    t.BASEICMSRET = row.BASEICMSRET;
    t.BASEICMSNOR = row.BASEICMSNOR;
    t.REDUTORBASEICMSRET = row.REDUTORBASEICMSRET;
    t.defaultST = defaultST;
    t.ST_BKP = row.ST_BKP;
    t.regime = regime;
    return t;
}

LocalST computeLocalST(const TaxParameters& params, Money discountPercent, Money price)
{
    const X k = discountFactor(discountPercent);
    const X p = x(price);
    const X net = p * k;
    // The default ST is used only when the regime gives no formula (regime 4 with no branch, or
    // any regime outside 1 to 5).
    X e = regimeValue(params, k, p).value_or(x(params.defaultST));
    if (e.sign() < 0)
        e = X::fromInteger(0);
    // The total is rounded from the exact net plus ST. It can therefore differ in the last place
    // from the rounded net plus the rounded ST.
    return {e.toMoney(StoredRounding), (net + e).toMoney(StoredRounding)};
}

} // namespace orders::pricing
