#pragma once

#include "core/schema/CrujScript.h"

#include <optional>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// Reads a table's description from the system catalogue: its primary-key columns and its
// columns in field position order, without the computed and array ones (they cannot be
// written). Nothing when the table has no columns.
std::optional<CrujTable> readCrujTable(platform::db::Connection& db, platform::db::Transaction& transaction,
                                       const QString& table);

// Generates the table's CRUJ_ (Upsert) or CRUJ2_ (Insert) procedure and commits it. A table
// without columns or without a primary key gets none (returns false). Names that cannot be
// spliced, unknown column types and failing statements raise errors.
bool generateCrujProcedure(platform::db::Connection& db, platform::db::Transaction& transaction,
                           const QString& table, const QString& restriction, CrujMode mode);

} // namespace core
