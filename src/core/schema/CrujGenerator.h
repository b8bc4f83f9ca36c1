#pragma once

#include "core/schema/CrujScript.h"

#include <memory>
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

enum class CrujOutcome {
    NoProcedure, // the table has no columns or no primary key
    Unchanged,   // the stored procedure already is the one the table's description gives
    Generated,   // created or altered, and committed
};

// Generates the table's CRUJ_ (Upsert) or CRUJ2_ (Insert) procedure and commits it, unless the
// stored one already is that procedure: same body, same parameters (names, order, types, sizes,
// character sets), selectable, valid and granted to SYSDBA. Then nothing is written, so that a
// start on an unchanged schema costs no metadata writes. Names that cannot be spliced, unknown
// column types and failing statements raise errors.
CrujOutcome generateCrujProcedure(platform::db::Connection& db, platform::db::Transaction& transaction,
                                  const QString& table, const QString& restriction, CrujMode mode);

// generateCrujProcedure for many tables in a row: what the checks ask of the catalogue is read
// for all tables and generated procedures at once, on first use, and kept (a procedure it
// generates is read again when asked for). For a pass in which no table changes: a table changed
// meanwhile needs a generator of its own.
class CrujGenerator
{
public:
    CrujGenerator(platform::db::Connection& db, platform::db::Transaction& transaction);
    // For the one table only: reads the catalogue of that table and its procedures alone.
    CrujGenerator(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& table);
    ~CrujGenerator();
    CrujGenerator(const CrujGenerator&) = delete;
    CrujGenerator& operator=(const CrujGenerator&) = delete;

    CrujOutcome generate(const QString& table, const QString& restriction, CrujMode mode);
    // As readCrujTable.
    std::optional<CrujTable> describe(const QString& table);

private:
    struct Catalogue;
    std::unique_ptr<Catalogue> m_catalogue;
};

} // namespace core
