#pragma once

#include <QString>

#include <vector>

namespace Firebird {
class IAttachment;
}

namespace platform::db {

class Transaction;

struct ConnectionParams
{
    QString database; // path of the database file (embedded access, no server)
    QString user = QStringLiteral("SYSDBA");
    QString password;
    int dialect = 3;
};

struct CreateOptions
{
    int pageSize = 16384;
    // The database's default character set; the connection itself always speaks UTF8, so the
    // program deals only in Unicode and a VARCHAR(n) holds n characters.
    QString defaultCharSet = QStringLiteral("WIN1252");
    // Off only where losing the file on a crash does not matter (test databases, or a new
    // database until its first contents are brought to disk and this is switched on).
    bool forcedWrites = true;
};

// Something that holds engine handles of a connection and lets go of them when it closes.
class ConnectionClient
{
public:
    virtual void connectionClosing() = 0;

protected:
    virtual ~ConnectionClient() = default;
};

// One attachment to a database file through the embedded engine. Closing it ends the
// transactions bound to it (by their default action) and unprepares its statements, which
// prepare again on their next use after it opens.
class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Creates the database file (which must not exist) and stays attached to it.
    void create(const ConnectionParams& params, const CreateOptions& options = {});
    void open(const ConnectionParams& params);
    // Opens again with the parameters of the last open or create.
    void open();
    // Switches the database's forced writes (kept in its header, so for every attachment and
    // every later open) through a short attachment of its own; the database may be open
    // elsewhere in this process meanwhile.
    static void switchForcedWrites(const ConnectionParams& params, bool on);
    void close();
    bool isOpen() const { return m_attachment != nullptr; }

    const ConnectionParams& params() const { return m_params; }
    void setParams(const ConnectionParams& params) { m_params = params; }
    int dialect() const { return m_params.dialect; }

    // The engine's attachment; raises DbError when the connection is closed.
    Firebird::IAttachment* attachment() const;

    void addClient(ConnectionClient* client);
    void removeClient(ConnectionClient* client);
    void addTransaction(Transaction* transaction);
    void removeTransaction(Transaction* transaction);

private:
    void attach(bool createFile, const CreateOptions& options, int forcedWrites = -1);

    ConnectionParams m_params;
    Firebird::IAttachment* m_attachment = nullptr;
    std::vector<ConnectionClient*> m_clients;
    std::vector<Transaction*> m_transactions;
};

} // namespace platform::db
