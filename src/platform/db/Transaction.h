#pragma once

#include <QString>

#include <vector>

namespace Firebird {
class ITransaction;
}

namespace platform::db {

class Connection;

// How open work ends when the transaction is ended without an explicit commit or rollback
// (the connection closes, the object is destroyed).
enum class EndAction { Commit, CommitRetaining, Rollback, RollbackRetaining };

// Something with an open cursor on a transaction: a full commit or rollback closes it.
class TransactionClient
{
public:
    virtual void transactionEnding() = 0;

protected:
    virtual ~TransactionClient() = default;
};

// A read committed (record versions, no wait) read-write transaction on one connection, which
// must outlive it (as it must outlive its statements and datasets).
class Transaction
{
public:
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() const { return m_connection; }

    void start();
    // Starts the transaction when it is not active; does nothing otherwise.
    void startIfNeeded()
    {
        if (!isActive())
            start();
    }
    bool isActive() const { return m_handle != nullptr; }
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();
    // A real commit and a new transaction when no cursor is open (so the engine can collect the
    // record versions the work left); a commit retaining otherwise. Savepoints end either way.
    void commitAtSafePoint();
    bool hasOpenCursors() const { return !m_clients.empty(); }

    // With automatic start on (the default), statements start the transaction when they need it;
    // with it off they raise DbError on an inactive transaction.
    void setAutoStart(bool on) { m_autoStart = on; }
    bool autoStart() const { return m_autoStart; }
    void setDefaultAction(EndAction action) { m_defaultAction = action; }
    EndAction defaultAction() const { return m_defaultAction; }

    // Savepoints inside the running transaction; names are plain identifiers.
    void savepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    // The engine's transaction, started first when automatic start allows it.
    Firebird::ITransaction* handleForUse();
    // Ends open work as the default action says (used when the connection closes).
    void endImplicitly();

    void addClient(TransactionClient* client);
    void removeClient(TransactionClient* client);

private:
    void closeCursors();
    void runSavepointCommand(const QString& command, const QString& name);

    Connection& m_connection;
    Firebird::ITransaction* m_handle = nullptr;
    bool m_autoStart = true;
    EndAction m_defaultAction = EndAction::CommitRetaining;
    std::vector<TransactionClient*> m_clients;
};

// All-or-nothing for a group of changes: rolls back to its savepoint when destroyed before
// release() (an exception left the group), keeps the changes after release().
class SavepointGuard
{
public:
    explicit SavepointGuard(Transaction& transaction);
    ~SavepointGuard();
    SavepointGuard(const SavepointGuard&) = delete;
    SavepointGuard& operator=(const SavepointGuard&) = delete;

    void release();

private:
    Transaction& m_transaction;
    QString m_name;
    bool m_done = false;
};

} // namespace platform::db
