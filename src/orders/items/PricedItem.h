#pragma once

#include "platform/os/Money.h"

#include <QString>

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class PriceCipher;
struct TDiretivas;
} // namespace core

// An item of a converted order (the other order program's file), priced by `SP_RETORNA_INFO_PROD`
// at its order's header and stored into its order. Orders made here without the window (shortage
// orders) price their lines as the window does instead (`pricing::LinePricing`, `insertTypedLine`).
namespace orders::items {

// The order header an item is priced for.
struct PricingHeader
{
    qint64 customer = 0;
    qint64 branch = 0;
    qint64 condition = 0;
    qint64 term = 0;
};

// An item's price as the product search gives it (`SP_RETORNA_INFO_PROD`); all zero, supplier -1,
// for a product it does not know.
struct ItemPrice
{
    platform::os::Money price, discount, st;
    qint64 supplier = -1;
};
ItemPrice PriceItem(platform::db::Connection& db, platform::db::Transaction& sessao, qint64 product,
                    const PricingHeader& header);

// Stores an item bought on its own into the order `key`, priced by `PriceItem`: plain, or with the
// directive `CPT` enciphered by `cipher` (an error without it). Returns the discount.
platform::os::Money InsertPricedItem(platform::db::Connection& db, platform::db::Transaction& sessao,
                                     const core::TDiretivas& directives, const core::PriceCipher* cipher,
                                     const QString& key, qint64 product, qint64 quantity, const QString& codigoT,
                                     const PricingHeader& header);

} // namespace orders::items
