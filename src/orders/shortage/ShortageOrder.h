#pragma once

#include "orders/manager/OrderManager.h"

namespace platform::db {
class Connection;
class Transaction;
} // namespace platform::db

namespace orders {

// The order manager's shortage order: the missing items of a billed order, read from the
// shortage list that came with its return, become a new order (`SP_GERA_PED_FALTAS`, fed through
// the scratch table `ITEMFALTA`).
class ShortageOrder
{
public:
    ShortageOrder(platform::db::Connection& db, platform::db::Transaction& sessao);

    // `cxButton3Click` for the order of `row`: says why nothing can be built, or builds the order.
    // True when `SP_GERA_PED_FALTAS` ran (the list should then be reopened). A failing statement
    // undoes the items loaded for this order and raises `platform::db::DbError`.
    bool cxButton3Click(const OrderListRow& row);

    // The key the shortage list knows the order by: the other program's number, or the order's own.
    static QString listKey(const OrderListRow& row);

private:
    platform::db::Connection& m_db;
    platform::db::Transaction& m_sessao;
};

} // namespace orders
