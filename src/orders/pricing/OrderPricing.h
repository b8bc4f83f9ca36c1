#pragma once

#include "orders/pricing/OrderTotals.h"
#include "orders/pricing/QuantityRules.h"
#include "orders/pricing/SelectedProduct.h"
#include "orders/pricing/TierLoader.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace orders {
class OrderSession;
class QueryProducts;
} // namespace orders

namespace orders::pricing {

// The pricing side of an open order window: the product lines, the minimums of the header the
// session holds, the footer totals and the tier loader, all for the session's order.
class OrderPricing
{
public:
    // Loads the product lines (every line, when the order is split by line). `encipher` writes
    // an item's enciphered discount (when the prices are enciphered).
    explicit OrderPricing(OrderSession& session, std::function<QString(platform::os::Money)> encipher = {});
    ~OrderPricing();
    OrderPricing(const OrderPricing&) = delete;
    OrderPricing& operator=(const OrderPricing&) = delete;

    std::vector<ProductLine>& lines() { return m_lines; }
    // The name of a product line (the last line with the code), empty for an unknown code.
    QString lineName(int code) const;

    HeaderMinimums headerMinimums();
    TotalsHeader totalsHeader();
    // The order minimum the quantity rules compare against.
    Money orderMinimum();
    // The header part of a tier load (customer, branch, condition, term).
    TierRequest tierRequest();
    TierLoader& tiers() { return *m_tiers; }

    // Gives the product query its tier steps: the best-price load of every row and the emptying
    // of the tier cache (both used in mode "F" only).
    void attach(QueryProducts& query);
    // The selected product's context as far as the session knows it: the header, whether the
    // branch uses ST and the order minimum (the window adds its panel and column state).
    SelectedProduct::Context selectedProductContext();

    // What RecalcTotals shows: the totals, the labels, the per-line grid in split mode, and
    // whether the instalments are refreshed after it.
    struct Footer
    {
        OrderTotals totals;
        FooterLabels labels;
        std::optional<LineTotalsGrid> grid;
        bool refreshInstallments = false;
    };
    // Over the item list's items, or the order's stored items.
    Footer recalcTotals(const std::vector<TotalsItem>& items);
    Footer recalcTotals();

private:
    OrderSession& m_session;
    std::vector<ProductLine> m_lines;
    std::unique_ptr<TierLoader> m_tiers;
    std::unique_ptr<TotalsCalculator> m_totals;
};

} // namespace orders::pricing
