/*
 * Holds one engine transaction handle, null while inactive, and the clients with cursors open on
 * it. commit and rollback first have the clients close their cursors, then drop the handle; the
 * retaining forms keep both. handleForUse starts a transaction on demand when auto-start is set.
 * SavepointGuard undoes its work on scope exit unless released.
 */
#include "platform/db/Transaction.h"

#include "platform/db/Connection.h"
#include "platform/db/FbApi.h"

#include <QRegularExpression>

#include <algorithm>

namespace platform::db {

Transaction::Transaction(Connection& connection) : m_connection(connection)
{
    m_connection.addTransaction(this);
}

Transaction::~Transaction()
{
    // A destructor must not throw, so a failure to end the transaction is swallowed.
    try {
        endImplicitly();
    } catch (const DbError&) {
        // The engine ends the transaction itself when the attachment goes.
    }
    m_connection.removeTransaction(this);
}

void Transaction::start()
{
    if (m_handle)
        throw fb::layerError(QStringLiteral("Transaction is already active"));
    // Fixed parameters: read-write, read committed with record versions, and no waiting on lock
    // conflicts.
    static const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                                        isc_tpb_rec_version, isc_tpb_nowait};
    fb::EngineStatus status;
    m_handle = m_connection.attachment()->startTransaction(&status, sizeof tpb, tpb);
}

Firebird::ITransaction* Transaction::handleForUse()
{
    if (!m_handle) {
        if (!m_autoStart)
            throw fb::layerError(QStringLiteral("Transaction not active"), gds::transactionNotActive, -901);
        start();
    }
    return m_handle;
}

namespace {
DbError notActive()
{
    return fb::layerError(QStringLiteral("Transaction not active"), gds::transactionNotActive, -901);
}
} // namespace

void Transaction::commit()
{
    if (!m_handle)
        throw notActive();
    // Cursors close before the commit. If commit raises, the handle is kept, and endImplicitly's
    // fallback rollback relies on that.
    closeCursors();
    fb::EngineStatus status;
    m_handle->commit(&status); // on success the engine has released the handle
    m_handle = nullptr;
}

void Transaction::commitRetaining()
{
    if (!m_handle)
        throw notActive();
    fb::EngineStatus status;
    m_handle->commitRetaining(&status);
}

void Transaction::commitAtSafePoint()
{
    // A full commit would close open cursors, so they are kept with commit retaining. Otherwise
    // the transaction commits and a fresh one starts, so it is active either way.
    if (hasOpenCursors()) {
        commitRetaining();
        return;
    }
    commit();
    start();
}

void Transaction::rollback()
{
    if (!m_handle)
        throw notActive();
    closeCursors();
    fb::EngineStatus status;
    m_handle->rollback(&status);
    m_handle = nullptr;
}

void Transaction::rollbackRetaining()
{
    if (!m_handle)
        throw notActive();
    fb::EngineStatus status;
    m_handle->rollbackRetaining(&status);
}

void Transaction::endImplicitly()
{
    if (!m_handle)
        return;
    // CommitRetaining also ends in a full commit here.
    if (m_defaultAction == EndAction::Commit || m_defaultAction == EndAction::CommitRetaining) {
        try {
            commit();
            return;
        } catch (const DbError&) {
            // A commit that fails must not leave the handle behind: undo the work instead.
        }
    }
    closeCursors();
    fb::EngineStatus status;
    // The member is cleared first, so even a failing rollback leaves the transaction inactive.
    fb::FbRef<Firebird::ITransaction> handle(std::exchange(m_handle, nullptr));
    handle->rollback(&status);
    handle.disown();
}

void Transaction::closeCursors()
{
    // A copy, since each client's transactionEnding may call removeClient and change m_clients
    // during the loop.
    const auto clients = m_clients;
    for (TransactionClient* client : clients)
        client->transactionEnding();
}

void Transaction::addClient(TransactionClient* client)
{
    // Duplicates are ignored, so a client added on every execute appears only once.
    if (std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end())
        m_clients.push_back(client);
}

void Transaction::removeClient(TransactionClient* client)
{
    m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void Transaction::runSavepointCommand(const QString& command, const QString& name)
{
    // The name is spliced into SQL text, so only a letter followed by up to 62 letters, digits,
    // "_" or "$" passes. "SP_GUARD_1" passes; "1A" fails.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    if (!identifier.match(name).hasMatch())
        throw fb::layerError(QStringLiteral("Invalid savepoint name \"%1\"").arg(name));
    const QByteArray sql = (command + QLatin1Char(' ') + name).toUtf8();
    fb::EngineStatus status;
    m_connection.attachment()->execute(&status, handleForUse(), 0, sql.constData(),
                                       static_cast<unsigned>(m_connection.dialect()), nullptr, nullptr,
                                       nullptr, nullptr);
}

void Transaction::savepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("SAVEPOINT"), name);
}

void Transaction::releaseSavepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("RELEASE SAVEPOINT"), name);
}

void Transaction::rollbackToSavepoint(const QString& name)
{
    runSavepointCommand(QStringLiteral("ROLLBACK TO SAVEPOINT"), name);
}

SavepointGuard::SavepointGuard(Transaction& transaction) : m_transaction(transaction)
{
    // Gives the names SP_GUARD_1, SP_GUARD_2 and so on, distinct within the process, so nested
    // guards do not collide.
    static unsigned counter = 0;
    m_name = QStringLiteral("SP_GUARD_%1").arg(++counter);
    m_transaction.savepoint(m_name);
}

SavepointGuard::~SavepointGuard()
{
    if (m_done)
        return;
    try {
        // With the transaction no longer active there is nothing to roll back to.
        if (m_transaction.isActive()) {
            m_transaction.rollbackToSavepoint(m_name);
            m_transaction.releaseSavepoint(m_name);
        }
    } catch (const DbError&) {
        // The transaction itself is already broken; its owner handles that.
    }
}

void SavepointGuard::release()
{
    if (m_done)
        return;
    // Set before releasing, so a failing release does not lead the destructor to roll back.
    m_done = true;
    m_transaction.releaseSavepoint(m_name);
}

} // namespace platform::db
