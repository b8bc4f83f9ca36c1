#pragma once

#include "orders/items/PricedItem.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

namespace orders {

// The one rule of a shortage order, whether the order manager's "Ped. de Faltas" or the shortage
// import makes it: a billed order gets one shortage order, and its missing items are priced at
// the billed order's customer, condition and term (and the branch that bills it) as the order
// window prices the same lines keyed on that header (`pricing::LinePricing`): the term's price,
// the tier the quantity reaches, the ST; stored as the window's commit stores them.

// The billed order a shortage order carries the missing items of.
struct BilledOrder
{
    QString ID;
    items::PricingHeader header; // customer, branch (CODDESTINO), condition (FATURAMENT), term (PRAZO)
};

// The stored order of key `id`; nothing when there is none.
std::optional<BilledOrder> billedOrderByKey(platform::db::Connection& db, platform::db::Transaction& sessao,
                                            const QString& id);
// The order a return names by `number` (the other program's number or, without one, the key) for
// `customer`; nothing when there is none or it lacks its condition or term.
std::optional<BilledOrder> billedOrderByNumber(platform::db::Connection& db, platform::db::Transaction& sessao,
                                               qint64 customer, const QString& number);

// The shortage order already made for the billed order `billedId` and still stored; empty when none.
QString existingShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& billedId);
// Ties the shortage order `shortageId` to the billed order `billedId`.
void recordShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const QString& shortageId,
                         const QString& billedId);
// The refusal of a second shortage order for one billed order.
QString shortageOrderExistsMessage(const QString& billedNumber, const QString& shortageId);

struct ShortageLine
{
    qint64 product = 0;
    qint64 quantity = 0;
};

// Stores the missing items into the order `key`, priced at `header` as the window prices them:
// the quantities of one product added up (the tier is the one the sum reaches); a quantity below
// 1 left out, and a product the product search no longer finds left out with a line in `leftOut`.
// With enciphered prices the deciphered working copy is refreshed. Returns the number of items
// stored.
int storeShortageItems(platform::db::Connection& db, platform::db::Transaction& sessao,
                       const core::TDiretivas& directives, const core::PriceCipher* cipher, const QString& key,
                       const items::PricingHeader& header, const QVector<ShortageLine>& lines, QStringList& leftOut);

} // namespace orders
