#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/Transaction.h"

#include <memory>

namespace core {

class TIBDataSetex;

// The program's one connection `db` and one transaction `Sessao`, owned by the main window and
// used on the GUI thread only.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    platform::db::Connection& db() { return m_db; }
    platform::db::Transaction& Sessao() { return m_sessao; }

private:
    platform::db::Connection m_db;
    platform::db::Transaction m_sessao;
};

// Starts the transaction when it is not active; every write calls it first.
void StartTransactionIfNeeded(platform::db::Transaction& transaction);

// A dataset bound to the connection and transaction; the caller sets its statements.
std::unique_ptr<platform::db::DataSet> CreateIBDataSet(platform::db::Connection& connection,
                                                        platform::db::Transaction& transaction);
// A catalogue-built dataset bound to the connection and transaction.
std::unique_ptr<TIBDataSetex> CreateIBDataSetex(platform::db::Connection& connection,
                                                platform::db::Transaction& transaction);

// After the schema upgrade: commits open work, reconnects with the standard parameters and
// leaves `Sessao` active for the run (commit retaining by default, automatic start allowed).
// Without `reconnect` (the upgrade changed nothing) a connection already open with the standard
// parameters is kept as it is.
void StartWorkingSession(platform::db::Connection& db, platform::db::Transaction& sessao, bool reconnect = true);

// Closes the connection (open work ends by the transaction's default action) and leaves the
// transaction inactive: after the one-shot script and when the main window goes.
void CloseDatabase(platform::db::Connection& db, platform::db::Transaction& sessao);

} // namespace core
