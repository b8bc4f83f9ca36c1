#pragma once

#include "platform/db/DataSet.h"

#include <QString>

namespace core {

// A dataset that writes its own select, refresh, insert, modify and delete statements for a
// table from the system catalogue. Since the table name is spliced into those statements it
// must be a plain identifier that the catalogue knows.
class TIBDataSetex : public platform::db::DataSet
{
public:
    using platform::db::DataSet::DataSet;

    // Names as the catalogue writes them (upper case). The select and refresh statements carry
    // the key columns as parameters; modify and delete find the row by its OLD_ key values.
    // A table the catalogue does not know raises DbError (unknown table) and clears the five
    // statements, so none of a previous table survives; a table without a primary key clears
    // them too, which leaves the dataset read-only. Allows the transaction to start
    // automatically.
    void BuildTableSql(const QString& table);
};

} // namespace core
