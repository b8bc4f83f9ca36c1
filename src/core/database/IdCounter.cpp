/*
 * Reads and writes the counter row of table ID through a catalogue-built dataset bound to the
 * caller's connection and transaction. Each call commits retaining, so the value is committed
 * while the transaction stays open for the caller's next work.
 */
#include "core/database/IdCounter.h"

#include "core/database/Database.h"
#include "core/database/TIBDataSetex.h"

namespace core {

int ReadIdCounter(platform::db::Connection& connection, platform::db::Transaction& transaction)
{
    const auto counter = CreateIBDataSetex(connection, transaction);
    // The transaction is started before the dataset opens, so the select runs inside it.
    StartTransactionIfNeeded(transaction);
    counter->BuildTableSql(QStringLiteral("ID"));
    counter->setSelectSql(QStringLiteral("SELECT ID FROM ID"));
    counter->open();
    const int value = counter->fieldByName(QStringLiteral("id")).asInteger();
    transaction.commitRetaining();
    return value;
}

void WriteIdCounter(platform::db::Connection& connection, platform::db::Transaction& transaction, int value)
{
    const auto counter = CreateIBDataSetex(connection, transaction);
    counter->BuildTableSql(QStringLiteral("ID"));
    counter->setSelectSql(QStringLiteral("SELECT ID FROM ID"));
    counter->open();
    // The transaction is started before the edit, so the change belongs to the transaction that
    // the commit retaining below makes durable.
    StartTransactionIfNeeded(transaction);
    counter->edit(); // on an empty table this inserts the row
    counter->fieldByName(QStringLiteral("id")).setInteger(value);
    counter->post();
    transaction.commitRetaining();
}

} // namespace core
