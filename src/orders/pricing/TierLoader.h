#pragma once

#include "core/directives/TDiretivas.h"
#include "orders/products/ProductRow.h"

#include <set>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>

namespace platform::db {
class Connection;
class Statement;
class Transaction;
} // namespace platform::db

namespace orders::pricing {

// Who and what the tiers are loaded for: the header's customer, branch, condition and term
// (ID_PZ), the product, its stock and the discount the tiers must beat.
struct TierRequest
{
    int customer = 0;
    int branch = 0;
    int condition = 0;
    int term = 0;
    int product = 0;
    int stock = 0;
    Money startDiscount;
};

// An order item whose tiers are loaded (item mode): what it holds before and after.
struct TierItem
{
    int QTDE = 0;
    Money PRECOPADR;          // the item's standard price, for the tier ST
    Money DESCONTO;
    QString CDESCONTO;        // enciphered discount (with CPT other than "NULL")
    std::optional<Money> ST;  // set only when a reached tier carries an ST
};

// LoadProgressiveTiers: the tiers of one product from SP_PROD_PROGRESS and SP_QT_DESC_PROGRESS,
// into a product row (its eight slots) or onto an order item. A load is all or nothing: the
// tiers are read and priced first and written only when everything succeeded, and only a
// product that was loaded completely enters the cache. A product with more than eight tiers
// keeps the first eight that improve the discount.
class TierLoader
{
public:
    // `encipher` turns a discount into its stored cipher text (used when the prices are
    // enciphered); without it the enciphered column is left alone.
    TierLoader(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
               std::function<QString(platform::os::Money)> encipher = {});
    ~TierLoader();
    TierLoader(const TierLoader&) = delete;
    TierLoader& operator=(const TierLoader&) = delete;

    // Empties the cache (window creation, every product query and commit in mode "F", and the
    // items grid before it loads an item's tiers).
    void resetCache() { m_cache.clear(); }
    bool isCached(int customer, int condition, int product) const { return m_cache.count({customer, condition, product}) > 0; }

    // Row mode. `panelVisible`: the product panel shows (a cached child-condition product is
    // marked as a promotion again). False when the load failed; the user was told and the row
    // is as it was.
    bool loadRow(ProductRow& row, const TierRequest& request, bool bestPriceOnly, bool panelVisible);
    // Item mode: `product` is the product query's row of the item's product (its tax values).
    bool loadItem(TierItem& item, const TierRequest& request, const ProductRow& product);

    // The message of a failed load: the error and the number of tiers read before it.
    static QString failureMessage(const QString& error, int tiersRead);

private:
    struct Tier
    {
        int quantity = 0;
        Money discount;
        bool childCondition = false;
        Money st;
    };
    // Runs the two procedures; nothing when the product has no tiers for the request.
    std::optional<std::vector<Tier>> readAcceptedTiers(const TierRequest& request, int& tiersRead);
    Money tierST(Money price, Money discount, const ProductRow& taxes, Money tierOwnST);
    bool skipForStock(const TierRequest& request) const;

    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    std::function<QString(platform::os::Money)> m_encipher;
    std::unique_ptr<platform::db::Statement> m_hasTiers;
    std::unique_ptr<platform::db::Statement> m_tiers;
    std::unique_ptr<platform::db::Statement> m_calcST;
    std::set<std::tuple<int, int, int>> m_cache;
};

} // namespace orders::pricing
