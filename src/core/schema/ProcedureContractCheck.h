#pragma once

#include "core/schema/ProcedureCatalogue.h"

#include <QStringList>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// Compares a procedure in the database with its call contract: it exists, its kind (selectable
// when it suspends rows, else executed), its input parameters by name and order, and a default
// for each trailing parameter a call may leave out. Returns what does not match (empty: it does).
QStringList checkProcedureContract(platform::db::Connection& db, platform::db::Transaction& transaction,
                                   const ProcedureContract& contract);

} // namespace core
