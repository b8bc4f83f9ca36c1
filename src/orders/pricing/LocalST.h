#pragma once

#include "orders/products/ProductRow.h"
#include "platform/os/Money.h"

namespace orders::pricing {

using platform::os::Money;

// The tax parameters of a product and what the caller adds: the default ST and the tax regime
// (1 to 5 select a formula; -1, as most callers pass, or any other value selects none).
struct TaxParameters
{
    Money PRECO_IVA;
    Money PRECO_PMC;
    Money PRECO_FP;
    Money ALIQUOTAICMSRET;
    Money ALIQUOTAICMS;
    Money BASEICMSRET;
    Money BASEICMSNOR;
    Money REDUTORBASEICMSRET;
    Money defaultST;
    Money ST_BKP; // carried along, never used
    int regime = -1;

    static TaxParameters of(const ProductRow& row, Money defaultST, int regime);
};

// [ST, net + ST]: the ST per unit (never below 0) and the net unit price plus it.
struct LocalST
{
    Money ST;
    Money total;
    bool operator==(const LocalST&) const = default;
};

// ComputeLocalST: the ST of one unit at `price` less `discountPercent` by the regime's formula,
// computed exactly and rounded once to four places (as the currency columns store it). A pure
// function of its arguments.
LocalST computeLocalST(const TaxParameters& params, Money discountPercent, Money price);

} // namespace orders::pricing
