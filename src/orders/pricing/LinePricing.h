#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRowStore.h"
#include "orders/products/QueryProducts.h"

#include <QString>

#include <memory>
#include <optional>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace orders::pricing {

class TierLoader;

// Whether the branch charges tax substitution (its USA_ST is "S"), as the order header reads it.
bool branchUsesST(platform::db::Connection& db, platform::db::Transaction& sessao, int branch);

// The price of an order line as the order window gives it to the same product and quantity keyed
// on the same header: the product query of the header (the term's price, the discount, the ST,
// the tiers), then the tier the quantity reaches, as a quantity typed into the product grid
// prices its row. The window prices its rows by these steps (QueryProducts, then
// priceForQuantity); an order made without the window (a shortage order) prices its lines here,
// so that its items hold what the window would have stored and opening them there changes
// nothing.
class LinePricing
{
public:
    struct Header
    {
        QString orderKey;
        int customer = 0;
        int branch = 0;
        int condition = 0;
        int term = 0;
    };

    LinePricing(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                const Header& header);
    ~LinePricing();
    LinePricing(const LinePricing&) = delete;
    LinePricing& operator=(const LinePricing&) = delete;

    // The product's row priced for `quantity` (its QTDE), as the window stores it; nothing for a
    // product the product query does not find. With units of sale, the product's first unit (the
    // smallest pack). Throws DbError.
    std::optional<ProductRow> price(int product, int quantity);

    bool usesST() const { return m_branchUsesST; }

private:
    const core::TDiretivas& m_directives;
    Header m_header;
    ProductRowStore m_store;
    QueryProducts m_query;
    std::unique_ptr<TierLoader> m_tiers;
    bool m_branchUsesST = false;
};

} // namespace orders::pricing
