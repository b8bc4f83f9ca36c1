#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"

namespace core {

// The order counter: the one row of table ID, the last order number given out.
// ReadIdCounter gives 0 while the table has no row; WriteIdCounter then creates the row.
// Both commit retaining.
int ReadIdCounter(platform::db::Connection& connection, platform::db::Transaction& transaction);
void WriteIdCounter(platform::db::Connection& connection, platform::db::Transaction& transaction, int value);

} // namespace core
