/*
 * Holds the program's connection and its one transaction, and the steps around them. The
 * constructor points the connection at the one-shot database file with the standard login and
 * keeps the transaction from starting on its own. StartWorkingSession later reopens the connection
 * on the file the schema upgrade left and turns automatic start on. CloseDatabase ends both, and
 * the destructor calls it too.
 */
#include "core/database/Database.h"

#include "core/database/DatabaseSettings.h"
#include "core/database/TIBDataSetex.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>

namespace core {

using platform::db::Connection;
using platform::db::Transaction;

Database::Database() : m_sessao(m_db)
{
    // As designed: automatic start off until the start-up protocol has run.
    m_sessao.setAutoStart(false);
    // Work still open when the connection closes ends by committing retaining.
    m_sessao.setDefaultAction(platform::db::EndAction::CommitRetaining);
    m_db.setParams(StandardConnectionParams(OneShotDatabaseFile()));
}

Database::~Database()
{
    try {
        // No exception may leave a destructor, because that would end the process through
        // std::terminate.
        CloseDatabase(m_db, m_sessao);
    } catch (const platform::db::DbError&) {
        // Nothing can be reported any more; the engine ends the attachment with the process.
    }
}

void StartTransactionIfNeeded(Transaction& transaction)
{
    transaction.startIfNeeded();
}

std::unique_ptr<platform::db::DataSet> CreateIBDataSet(Connection& connection, Transaction& transaction)
{
    return std::make_unique<platform::db::DataSet>(connection, transaction);
}

std::unique_ptr<TIBDataSetex> CreateIBDataSetex(Connection& connection, Transaction& transaction)
{
    return std::make_unique<TIBDataSetex>(connection, transaction);
}

void StartWorkingSession(Connection& db, Transaction& sessao, bool reconnect)
{
    QCoreApplication::processEvents();
    // The database file is the one the schema upgrade left in the connection.
    const platform::db::ConnectionParams params = StandardConnectionParams(db.params().database);
    const platform::db::ConnectionParams& current = db.params();
    // The user is compared without letter case and the password exactly, so a connection open as
    // "sysdba" with the same password and dialect 3 is kept.
    if (!reconnect && db.isOpen() && current.user.compare(params.user, Qt::CaseInsensitive) == 0
        && current.password == params.password && current.dialect == params.dialect) {
        if (sessao.isActive())
            sessao.commit();
    } else {
        if (sessao.isActive())
            sessao.commitRetaining();
        // The connection is closed before it reopens with the standard parameters. The start and
        // two commits that follow leave the transaction inactive.
        CloseDatabase(db, sessao);
        db.open(params);
        sessao.start();
        sessao.commitRetaining();
        sessao.commit();
    }

    sessao.setDefaultAction(platform::db::EndAction::CommitRetaining);
    sessao.setAutoStart(true);
    // On both branches the session ends up active, with the defaults set just before.
    sessao.start();
}

void CloseDatabase(Connection& db, Transaction& sessao)
{
    // The connection closes first; a transaction still marked active afterwards is ended without
    // any statement of its own.
    db.close();
    if (sessao.isActive())
        sessao.endImplicitly();
}

} // namespace core
