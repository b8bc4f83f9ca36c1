#pragma once

#include <QString>

#include <exception>

namespace platform::db {
class Connection;
class Transaction;
}

namespace core {

// Runs schema-file SQL through the database layer's script runner. A text that does not split
// into statements raises an error naming it (the upgrade tests its entries' statements first and
// passes over those that do not split; an index statement or ALTER.CFG gets the error).
void runSchemaScript(platform::db::Connection& db, platform::db::Transaction& transaction, const QString& text,
                     const QString& terminator, bool autoDdl);

// The text to show for a failure: the engine's message for database errors.
QString errorText(const std::exception& error);

} // namespace core
