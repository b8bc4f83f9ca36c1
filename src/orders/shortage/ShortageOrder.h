#pragma once

#include "orders/manager/OrderManager.h"

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace core {
class PriceCipher;
struct TDiretivas;
} // namespace core

namespace orders {

// The order manager's shortage order: the missing items of a billed order, read from the
// shortage list that came with its return, become a new order (`SP_GERA_PED_FALTAS` makes it from
// the scratch table `ITEMFALTA`), priced and refused as the shortage import's orders are (the one
// rule of `orders/shortage/ShortageItems`).
class ShortageOrder
{
public:
    ShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao, const core::TDiretivas& directives,
                  const core::PriceCipher* cipher);

    // `cxButton3Click` for the order of `row`: says why nothing can be built, or builds the order.
    // True when `SP_GERA_PED_FALTAS` ran (the list should then be reopened). A failing statement
    // undoes the items loaded for this order and raises `platform::db::DbError`.
    bool buildFor(const OrderListRow& row);

    // The key the shortage list knows the order by: the other program's number, or the order's own.
    static QString listKey(const OrderListRow& row);

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
    const core::TDiretivas& m_directives;
    const core::PriceCipher* m_cipher;
};

} // namespace orders
