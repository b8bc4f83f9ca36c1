/*
 * Reads names and procedure definitions from Firebird's system tables, and checks identifiers
 * before they go into SQL text. The single-list lookups share one helper: it binds the relation
 * name to :TABELA, runs the query, collects the first column trimmed and closes the statement.
 * Parameter reads are not run here; the file only builds their SQL from one shared select list,
 * for callers to run and then classify each row with declaredWithPlainType.
 */
#include "platform/db/Catalogue.h"

#include "platform/db/Statement.h"

namespace platform::db {

namespace {
// Matches the 31-character limit stated for regular identifiers; a longer name is never treated as
// regular.
constexpr int MaxIdentifierLength = 31;

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Expects a query with a :TABELA parameter and returns its first column, row by row. Catalogue
// names are CHAR columns padded with blanks, which trimmed() removes. A query with no rows gives
// an empty list.
QStringList names(Statement& query, const QString& table)
{
    query.param(QStringLiteral("TABELA")).setString(table);
    QStringList result;
    for (query.execute(); !query.eof(); query.next())
        result.append(query.field(0).asString().trimmed());
    query.close();
    return result;
}

QStringList names(Connection& connection, Transaction& transaction, const QString& sql, const QString& table)
{
    Statement query(connection, transaction, sql);
    return names(query, table);
}

// Follows the primary key constraint to its index and then to that index's segments, so the
// columns come out in key order rather than table order.
const QString PrimaryKeyQuery = QStringLiteral("SELECT TRIM(C.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS A "
                                               "JOIN RDB$INDICES B ON A.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                               "JOIN RDB$INDEX_SEGMENTS C ON C.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                               "WHERE A.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND A.RDB$RELATION_NAME = :TABELA "
                                               "AND B.RDB$UNIQUE_FLAG = 1 ORDER BY C.RDB$FIELD_POSITION");
} // namespace

bool isRegularIdentifier(const QString& name)
{
    // Checks ASCII ranges only, so an accented letter makes a name irregular. "CLIENTE_1" and
    // "A$B" pass; "1A", "_A", "A B" and any 32-character name fail.
    if (name.isEmpty() || name.size() > MaxIdentifierLength || !isAsciiLetter(name.front()))
        return false;
    for (QChar c : name)
        if (!isAsciiLetter(c) && !isAsciiDigit(c) && c != u'_' && c != u'$')
            return false;
    return true;
}

QString quotedIdentifier(const QString& name)
{
    QString inner = name;
    // Doubling inner quotes keeps the whole name inside one quoted token: a"b becomes "a""b". The
    // spelling, including case, is kept as given.
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QStringList tableColumnNames(Connection& connection, Transaction& transaction, const QString& table)
{
    // The system-flag filter drops the engine's own relations, whose flag is non-zero, so asking
    // for one of them gives an empty list. A null flag counts as a user relation.
    return names(connection, transaction,
                 QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS "
                                "WHERE RDB$RELATION_NAME = :TABELA AND COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                                "ORDER BY RDB$FIELD_POSITION"),
                 table);
}

QStringList primaryKeyColumns(Connection& connection, Transaction& transaction, const QString& table)
{
    return names(connection, transaction, PrimaryKeyQuery, table);
}

std::optional<StoredProcedure> storedProcedure(Connection& connection, Transaction& transaction, const QString& name)
{
    Statement procedure(connection, transaction,
                        QStringLiteral("SELECT RDB$PROCEDURE_SOURCE AS FONTE, RDB$PROCEDURE_TYPE AS TIPO, "
                                       "RDB$ENGINE_NAME AS MOTOR FROM RDB$PROCEDURES "
                                       "WHERE RDB$PROCEDURE_NAME = :NOME AND RDB$PACKAGE_NAME IS NULL"));
    procedure.param(QStringLiteral("NOME")).setString(name);
    procedure.execute();
    // Each of these gives nullopt: no row, a null source, or a recorded engine name, which marks
    // an external procedure.
    if (procedure.eof() || procedure.fieldByName(QStringLiteral("FONTE")).isNull()
        || !procedure.fieldByName(QStringLiteral("MOTOR")).isNull())
        return std::nullopt;
    // Only a procedure type of 1 counts as selectable.
    return StoredProcedure{procedure.fieldByName(QStringLiteral("FONTE")).asString(),
                           procedure.fieldByName(QStringLiteral("TIPO")).asInteger() == 1};
}

namespace {
// The column aliases here are the names that catalogueFieldType and declaredWithPlainType read, so
// renaming one breaks them. The collation falls back from the parameter to its field source and
// then to 0. The character-set join is a LEFT JOIN, so rows without a character set still appear,
// with a null CONJUNTO.
const QString ParametersSelect = QStringLiteral(
        "SELECT TRIM(PP.RDB$PROCEDURE_NAME) AS PROCEDIMENTO, TRIM(PP.RDB$PARAMETER_NAME) AS NOME, PP.RDB$PARAMETER_TYPE AS SAIDA, "
        "TRIM(PP.RDB$FIELD_SOURCE) AS DOMINIO, TRIM(PP.RDB$RELATION_NAME) AS TABELA, "
        "TRIM(PP.RDB$FIELD_NAME) AS CAMPO, COALESCE(PP.RDB$PARAMETER_MECHANISM, 0) AS MECANISMO, "
        "COALESCE(PP.RDB$COLLATION_ID, F.RDB$COLLATION_ID, 0) AS COLACAO, COALESCE(PP.RDB$NULL_FLAG, 0) AS NAO_NULO, "
        "PP.RDB$DEFAULT_SOURCE AS PADRAO, "
        "F.RDB$FIELD_TYPE AS TIPO, F.RDB$FIELD_SUB_TYPE AS SUBTIPO, "
        "F.RDB$FIELD_PRECISION AS PRECISAO, COALESCE(F.RDB$FIELD_SCALE, 0) AS ESCALA, "
        "F.RDB$FIELD_LENGTH AS TAMANHO, F.RDB$CHARACTER_LENGTH AS CARACTERES, "
        "TRIM(CS.RDB$CHARACTER_SET_NAME) AS CONJUNTO "
        "FROM RDB$PROCEDURE_PARAMETERS PP "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = PP.RDB$FIELD_SOURCE "
        "LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID ");
} // namespace

QString procedureParametersQuery()
{
    // Sorting by parameter type first lists inputs (type 0) before outputs (type 1), each in
    // declaration order.
    return ParametersSelect
           + QStringLiteral("WHERE PP.RDB$PROCEDURE_NAME = :NOME AND PP.RDB$PACKAGE_NAME IS NULL "
                            "ORDER BY PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER");
}

QString proceduresParametersQuery()
{
    // Sorting by procedure name first keeps each procedure's rows together, so a caller can split
    // the result wherever PROCEDIMENTO changes.
    return ParametersSelect
           + QStringLiteral("WHERE PP.RDB$PROCEDURE_NAME STARTING WITH :PREFIXO AND PP.RDB$PACKAGE_NAME IS NULL "
                            "ORDER BY PP.RDB$PROCEDURE_NAME, PP.RDB$PARAMETER_TYPE, PP.RDB$PARAMETER_NUMBER");
}

// All four conditions must hold: an engine-named source, no relation (not TYPE OF COLUMN),
// mechanism 0 (not TYPE OF) and collation 0. A parameter whose own or source collation is set
// fails the last test.
bool declaredWithPlainType(const Statement& row)
{
    // A parameter declared with a type gets a field source of the engine's own (RDB$...).
    return row.fieldByName(QStringLiteral("DOMINIO")).asString().startsWith(QLatin1String("RDB$"))
           && row.fieldByName(QStringLiteral("TABELA")).isNull()
           && row.fieldByName(QStringLiteral("MECANISMO")).asInteger() == 0
           && row.fieldByName(QStringLiteral("COLACAO")).asInteger() == 0;
}

} // namespace platform::db
