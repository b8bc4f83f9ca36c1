/*
 * Answers the schema upgrade's catalogue questions on a connection and transaction it only
 * references, so both must outlive it. The three per-object lookups (relation, field, index) are
 * prepared on first use through prepared() and reused for later calls. They close their cursor
 * after each answer via findsRow. The other queries build a fresh statement on each call.
 * ownObjectDrops turns the user objects into DROP statements ordered by kind and then by name; the
 * upgrade uses this to snapshot and undo a creation.
 */
#include "core/schema/SchemaCatalogue.h"

#include "platform/db/Catalogue.h"
#include "platform/db/Statement.h"

namespace core {

using platform::db::Statement;

SchemaCatalogue::SchemaCatalogue(platform::db::Connection& db, platform::db::Transaction& transaction)
    : m_db(db), m_transaction(transaction)
{
}

SchemaCatalogue::~SchemaCatalogue() = default;

// The unique_ptr slot belongs to the caller's member, so each kind of lookup keeps its own
// statement. The sql argument is used only on the first call for that slot.
Statement& SchemaCatalogue::prepared(std::unique_ptr<Statement>& statement, const QString& sql) const
{
    if (!statement)
        statement = std::make_unique<Statement>(m_db, m_transaction, sql);
    return *statement;
}

namespace {

// Whether the query finds a row; its cursor is closed again, for the DDL that may follow.
bool findsRow(Statement& query)
{
    query.execute();
    const bool found = !query.eof();
    query.close();
    return found;
}

} // namespace

bool SchemaCatalogue::relationExists(const QString& table) const
{
    // The query reads RDB$RELATION_FIELDS, so a relation is found only through its fields;
    // DISTINCT folds its many field rows into one.
    Statement& query = prepared(m_relation, QStringLiteral("SELECT DISTINCT RDB$RELATION_NAME MTABELA FROM RDB$RELATION_FIELDS "
                                                           "WHERE RDB$RELATION_NAME = :TABELA"));
    query.param(QStringLiteral("TABELA")).setString(table);
    return findsRow(query);
}

bool SchemaCatalogue::fieldExists(const QString& table, const QString& field) const
{
    // Both names are bound values compared exactly, so callers pass catalogue case, upper case for
    // unquoted names.
    Statement& query = prepared(m_field, QStringLiteral("SELECT RDB$RELATION_NAME, RDB$FIELD_NAME FROM RDB$RELATION_FIELDS "
                                                        "WHERE RDB$FIELD_NAME = :CAMPO AND RDB$RELATION_NAME = :TABELA"));
    query.param(QStringLiteral("CAMPO")).setString(field);
    query.param(QStringLiteral("TABELA")).setString(table);
    return findsRow(query);
}

bool SchemaCatalogue::indexExists(const QString& table, const QString& index) const
{
    Statement& query = prepared(m_index, QStringLiteral("SELECT RDB$INDEX_NAME FROM \r\nRDB$INDICES I \r\nWHERE I.RDB$RELATION_NAME = :tabela "
                                                        "\r\nAND I.RDB$INDEX_NAME = :indice"));
    query.param(QStringLiteral("tabela")).setString(table);
    query.param(QStringLiteral("indice")).setString(index);
    return findsRow(query);
}

bool SchemaCatalogue::modificationRecorded(const QString& table, int id) const
{
    // Built for each call and not kept. Its cursor closes when the statement goes out of scope at
    // return.
    Statement query(m_db, m_transaction,
                    QStringLiteral("SELECT 1 AS TEM_MODIFICACAO FROM GRAVA_MODIFICACAO "
                                   "WHERE NOME_TABELA = :TB AND ID_MODIFICACAO = :ID"));
    query.param(QStringLiteral("TB")).setString(table);
    query.param(QStringLiteral("ID")).setInteger(id);
    query.execute();
    return !query.eof();
}

void SchemaCatalogue::recordModification(const QString& table, int id) const
{
    // The row is written in m_transaction and not committed here. applyFieldModification commits
    // it together with the field change.
    Statement insert(m_db, m_transaction,
                     QStringLiteral("INSERT INTO GRAVA_MODIFICACAO(NOME_TABELA, ID_MODIFICACAO) VALUES (:TB, :ID)"));
    insert.param(QStringLiteral("TB")).setString(table);
    insert.param(QStringLiteral("ID")).setInteger(id);
    insert.execute();
}

QStringList SchemaCatalogue::proceduresUsingField(const QString& table, const QString& field) const
{
    // Dependent type 5 is a procedure.
    Statement query(m_db, m_transaction,
                    QStringLiteral("SELECT DISTINCT TRIM(RDB$DEPENDENT_NAME) AS NOME FROM RDB$DEPENDENCIES "
                                   "WHERE RDB$DEPENDED_ON_NAME = :TABELA AND RDB$FIELD_NAME = :CAMPO "
                                   "AND RDB$DEPENDENT_TYPE = 5"));
    query.param(QStringLiteral("TABELA")).setString(table);
    query.param(QStringLiteral("CAMPO")).setString(field);
    QStringList names;
    // TRIM removes the padding of the fixed-width name column, so the names compare equal to those
    // the upgrade computes.
    for (query.execute(); !query.eof(); query.next())
        names.append(query.field(0).asString());
    return names;
}

// The kinds are numbered 1 to 7 in drop order. A relation counts as a view when it has view BLR
// (kind 3) and as a table otherwise (kind 4), so views are dropped before the tables they read.
QStringList SchemaCatalogue::ownObjectDrops() const
{
    // The first column orders the kinds; objects the engine made for a table (system flags
    // other than 0) go with it.
    Statement query(m_db, m_transaction,
                    QStringLiteral("SELECT 1, 'TRIGGER', TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "UNION ALL SELECT 2, 'PROCEDURE', TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "UNION ALL SELECT IIF(RDB$VIEW_BLR IS NULL, 4, 3), IIF(RDB$VIEW_BLR IS NULL, 'TABLE', 'VIEW'), TRIM(RDB$RELATION_NAME) "
                                   "FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "UNION ALL SELECT 5, 'EXCEPTION', TRIM(RDB$EXCEPTION_NAME) FROM RDB$EXCEPTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "UNION ALL SELECT 6, 'SEQUENCE', TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "UNION ALL SELECT 7, 'DOMAIN', TRIM(RDB$FIELD_NAME) FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                   "AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$' "
                                   "ORDER BY 1, 3"));
    QStringList drops;
    for (query.execute(); !query.eof(); query.next())
        drops.append(QStringLiteral("DROP ") + query.field(1).asString() + u' ' + platform::db::quotedIdentifier(query.field(2).asString()));
    return drops;
}

} // namespace core
