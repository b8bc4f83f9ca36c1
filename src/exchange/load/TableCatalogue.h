#pragma once

#include "platform/db/Catalogue.h"

#include <QString>

#include <vector>

namespace platform::db {
class Connection;
class Transaction;
}

namespace exchange {

// The columns of a table as the system catalogue gives them, so that names taken from the
// mapping file reach SQL only when the database really has them (exact spelling).
struct CatalogueColumn
{
    QString name;
    bool text = false;  // CHAR, VARCHAR or BLOB
    int charLength = 0; // characters a text column holds (for a BLOB: the most a parameter carries)
    int fieldType = 0;  // RDB$FIELD_TYPE
    int subType = 0;    // RDB$FIELD_SUB_TYPE (1 for a text BLOB)
    int scale = 0;      // decimals of a NUMERIC or DECIMAL column, 0 for the others
    bool hasDefault = false; // a value of its own when an insert leaves it out
};

class TableCatalogue
{
public:
    // Empty when the database has no table of that exact name.
    static std::vector<CatalogueColumn> columns(platform::db::Connection& connection,
                                                platform::db::Transaction& transaction, const QString& table);
    static const CatalogueColumn* find(const std::vector<CatalogueColumn>& columns, const QString& name);

    // A bound text parameter that the engine converts into the column's type, as a literal of
    // the same text would be converted: "12.50" into NUMERIC, "2026-01-31" into DATE.
    static QString textParameter(const QString& name, const CatalogueColumn& column);
};

} // namespace exchange
