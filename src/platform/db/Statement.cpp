/*
 * Wraps one engine statement from SQL text to rows. setSql parses the ":NAME" parameters out of
 * the text. prepare runs lazily from type and execute; it classifies the statement and builds the
 * message buffers plus one Field per output column. The statement is registered with its
 * connection for its whole life, and with its transaction only while a cursor is open.
 */
#include "platform/db/Statement.h"

#include "platform/db/FbApi.h"
#include "platform/db/MessageBuffer.h"
#include "platform/db/ParamLexer.h"

namespace platform::db {

Statement::Statement(Connection& connection, Transaction& transaction, const QString& sql)
    : m_connection(connection)
    , m_transaction(transaction)
    , m_status(std::make_unique<fb::EngineStatus>())
    , m_input(std::make_unique<fb::MessageBuffer>())
    , m_output(std::make_unique<fb::MessageBuffer>())
{
    // Registered before setSql, so connectionClosing reaches the statement from the start; empty
    // SQL leaves it without text.
    m_connection.addClient(this);
    if (!sql.isEmpty())
        setSql(sql);
}

Statement::~Statement()
{
    unprepare();
    m_connection.removeClient(this);
}

void Statement::setSql(const QString& sql)
{
    // Any prepared handle, cursor and buffers belong to the old text, so they are released first.
    unprepare();
    m_sql = sql;
    ParsedSql parsed = parseParameters(sql);
    m_engineSql = parsed.sql.toUtf8();
    m_params.setNames(parsed.names);
}

void Statement::prepare()
{
    if (m_statement)
        return;
    if (m_sql.trimmed().isEmpty())
        throw fb::layerError(QStringLiteral("Empty statement"));
    Firebird::IAttachment* attachment = m_connection.attachment();
    Firebird::ITransaction* transaction = m_transaction.handleForUse();
    fb::EngineStatus& status = *m_status;
    m_statement = attachment->prepare(&status, transaction, 0, m_engineSql.constData(),
                                      static_cast<unsigned>(m_connection.dialect()),
                                      Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    try {
        switch (m_statement->getType(&status)) {
        case isc_info_sql_stmt_select:
        case isc_info_sql_stmt_select_for_upd: m_type = StatementType::Select; break;
        case isc_info_sql_stmt_insert: m_type = StatementType::Insert; break;
        case isc_info_sql_stmt_update: m_type = StatementType::Update; break;
        case isc_info_sql_stmt_delete: m_type = StatementType::Delete; break;
        case isc_info_sql_stmt_ddl: m_type = StatementType::Ddl; break;
        case isc_info_sql_stmt_exec_procedure: m_type = StatementType::ExecProcedure; break;
        // Refused, since starting or ending a transaction here would bypass the Transaction object
        // that holds the handle.
        case isc_info_sql_stmt_start_trans:
        case isc_info_sql_stmt_commit:
        case isc_info_sql_stmt_rollback:
            throw fb::layerError(QStringLiteral("Transaction control goes through the transaction object: %1").arg(m_sql));
        default: m_type = StatementType::Other; break;
        }

        m_input->build(status, fb::FbRef(m_statement->getInputMetadata(&status)).get(), true);
        // Each input marker must pair with one entry of positions(), which is the order bind
        // writes them in.
        if (m_input->count() != m_params.positions().size())
            throw fb::layerError(QStringLiteral("The statement has %1 parameter markers but %2 named parameters")
                                     .arg(m_input->count()).arg(m_params.positions().size()));

        m_output->build(status, fb::FbRef(m_statement->getOutputMetadata(&status)).get(), false);
    } catch (...) {
        unprepare();
        throw;
    }

    m_fields.clear();
    m_fieldIndex.clear();
    const auto& columns = m_output->columns();
    m_fields.reserve(columns.size());
    // Fields point into m_output's columns, which stay in place until the next unprepare. For
    // duplicate names the first column wins; two columns named ID map ID to index 0.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        m_fields.emplace_back(&columns[i]);
        const QString key = columns[i].name.toUpper();
        if (!m_fieldIndex.contains(key))
            m_fieldIndex.insert(key, static_cast<int>(i));
    }
}

void Statement::unprepare()
{
    close();
    m_executed = false;
    if (m_statement) {
        // The member is cleared before free, so even a failing free leaves the statement
        // unprepared.
        fb::FbRef<Firebird::IStatement> statement(std::exchange(m_statement, nullptr));
        try {
            statement->free(m_status.get());
            statement.disown();
        } catch (const DbError&) {
            // A statement the engine would not free is let go of all the same.
        }
    }
    m_input->clear();
    m_output->clear();
    m_fields.clear();
    m_fieldIndex.clear();
}

StatementType Statement::type()
{
    prepare();
    return m_type;
}

void Statement::bind()
{
    const auto& positions = m_params.positions();
    fb::BlobContext blobs{m_connection.attachment(), m_transaction.handleForUse(), *m_status};
    // Marker i takes the value of the parameter at positions[i]. The blob context supplies the
    // attachment and transaction that some values need in order to be written.
    for (std::size_t i = 0; i < positions.size(); ++i)
        m_input->write(i, m_params.at(positions[i]).value(), blobs);
}

void Statement::execute()
{
    close();
    prepare();
    // Taken before binding, since this call may start the transaction that bind's blob context
    // also uses.
    Firebird::ITransaction* transaction = m_transaction.handleForUse();
    bind();
    fb::EngineStatus& status = *m_status;
    Firebird::IMessageMetadata* inMeta = m_input->count() ? m_input->metadata() : nullptr;
    unsigned char* inData = m_input->count() ? m_input->data() : nullptr;
    if (m_type == StatementType::Select) {
        m_cursor = m_statement->openCursor(&status, transaction, inMeta, inData, m_output->metadata(), 0);
        // Registered so that a commit or rollback closes the cursor. m_executed stays false, so
        // rowsAffected gives 0 for a select.
        m_transaction.addClient(this);
        m_executed = false;
        next();
        return;
    }
    const bool hasOutput = m_output->count() > 0;
    m_statement->execute(&status, transaction, inMeta, inData, hasOutput ? m_output->metadata() : nullptr,
                         hasOutput ? m_output->data() : nullptr);
    m_executed = true;
    // With no output columns this only sets eof; otherwise the one returned row fills the fields.
    fetchRow(hasOutput);
}

std::int64_t Statement::rowsAffected()
{
    if (!m_executed || !m_statement)
        return 0;
    return static_cast<std::int64_t>(m_statement->getAffectedRecords(m_status.get()));
}

bool Statement::next()
{
    // Without an open cursor there is no row: the fields are emptied and eof is set.
    if (!m_cursor) {
        fetchRow(false);
        return false;
    }
    const int result = m_cursor->fetchNext(m_status.get(), m_output->data());
    const bool gotRow = result == Firebird::IStatus::RESULT_OK;
    fetchRow(gotRow);
    // At the end of the rows the cursor is closed, which also removes the statement from the
    // transaction's clients.
    if (!gotRow)
        close();
    return gotRow;
}

void Statement::fetchRow(bool gotRow)
{
    m_eof = !gotRow;
    if (!gotRow) {
        for (Field& f : m_fields)
            f.assign(Value{});
        return;
    }
    fb::BlobContext blobs{m_connection.attachment(), m_transaction.handleForUse(), *m_status};
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i].assign(m_output->read(i, blobs));
}

void Statement::close()
{
    if (!m_cursor)
        return;
    // Cleared and unregistered before the engine call, so even a failing close leaves no open
    // cursor.
    fb::FbRef<Firebird::IResultSet> cursor(std::exchange(m_cursor, nullptr));
    m_transaction.removeClient(this);
    try {
        cursor->close(m_status.get());
        cursor.disown();
    } catch (const DbError&) {
        // Nothing to do about a cursor that would not close: the holder lets go of it.
    }
}

const Field* Statement::findField(const QString& name) const
{
    // The pointer refers into m_fields and is invalid after the next prepare or unprepare.
    const auto it = m_fieldIndex.constFind(name.toUpper());
    return it == m_fieldIndex.constEnd() ? nullptr : &m_fields[static_cast<std::size_t>(*it)];
}

const Field& Statement::fieldByName(const QString& name) const
{
    if (const Field* f = findField(name))
        return *f;
    throw fb::layerError(QStringLiteral("Field \"%1\" not found").arg(name));
}

const std::vector<ColumnInfo>& Statement::columns() const
{
    return m_output->columns();
}

void Statement::connectionClosing()
{
    unprepare();
}

// Only the cursor ends with the transaction; the prepared statement stays usable.
void Statement::transactionEnding()
{
    close();
}

} // namespace platform::db
