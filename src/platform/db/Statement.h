#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Params.h"
#include "platform/db/Transaction.h"
#include "platform/db/Value.h"

#include <QHash>
#include <QString>

#include <memory>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
}

namespace platform::db {

namespace fb {
class MessageBuffer;
class EngineStatus;
} // namespace fb

// One column of the current row of a statement.
class Field : public ValueReader<Field>
{
public:
    explicit Field(const ColumnInfo* info) : m_info(info) {}
    const QString& name() const { return m_info->name; }
    const ColumnInfo& info() const { return *m_info; }
    const Value& value() const { return m_value; }
    void assign(Value v) { m_value = std::move(v); }

private:
    const ColumnInfo* m_info;
    Value m_value;
};

enum class StatementType { Select, Insert, Update, Delete, Ddl, ExecProcedure, Other };

// A statement with ":NAME" parameters, prepared once and executed as often as needed.
// A select is read row by row: execute() opens it on its first row, next() moves on, eof()
// says that no row is current. EXECUTE PROCEDURE and RETURNING put their one row into the fields.
class Statement : private ConnectionClient, private TransactionClient
{
public:
    Statement(Connection& connection, Transaction& transaction, const QString& sql = {});
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Connection& connection() const { return m_connection; }
    Transaction& transaction() const { return m_transaction; }

    void setSql(const QString& sql);
    const QString& sql() const { return m_sql; }

    Params& params() { return m_params; }
    Param& param(const QString& name) { return m_params.byName(name); }

    void prepare();
    void unprepare();
    bool isPrepared() const { return m_statement != nullptr; }
    StatementType type();

    void execute();
    bool next();
    bool eof() const { return m_eof; }
    void close();
    bool isOpen() const { return m_cursor != nullptr; }
    // Rows inserted, updated or deleted by the last execute (asked of the engine on demand, so
    // that executing stays one call).
    std::int64_t rowsAffected();

    int fieldCount() const { return static_cast<int>(m_fields.size()); }
    const Field& field(int i) const { return m_fields[static_cast<std::size_t>(i)]; }
    // Case-insensitive; raises DbError for an unknown name.
    const Field& fieldByName(const QString& name) const;
    const Field* findField(const QString& name) const;
    const std::vector<ColumnInfo>& columns() const;

private:
    void connectionClosing() override;
    void transactionEnding() override;
    void bind();
    void fetchRow(bool gotRow);

    Connection& m_connection;
    Transaction& m_transaction;
    QString m_sql;
    QByteArray m_engineSql;
    Params m_params;
    std::unique_ptr<fb::EngineStatus> m_status;
    Firebird::IStatement* m_statement = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    std::unique_ptr<fb::MessageBuffer> m_input;
    std::unique_ptr<fb::MessageBuffer> m_output;
    StatementType m_type = StatementType::Other;
    std::vector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;
    bool m_eof = true;
    bool m_executed = false;
};

} // namespace platform::db
