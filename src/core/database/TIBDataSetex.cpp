/*
 * Builds the five statements of a TIBDataSetex from the catalogue's view of a table. The name is
 * checked as a plain identifier, and the table's columns and primary key are read through the
 * dataset's own connection and transaction. The statements are then assembled from the TableSql
 * helpers. A rejected name, a table the catalogue does not know and a table without a primary key
 * each leave all five statements empty.
 */
#include "core/database/TIBDataSetex.h"

#include "core/database/TableSql.h"
#include "platform/db/Catalogue.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>

namespace core {

namespace {

// Accepts a letter followed by up to 62 letters, digits, underscores or dollars, so at most 63
// characters. No quotes, dots, blanks or separators can pass, which is what allows a name to be
// spliced into statement text. The expression is compiled once, on the first call.
bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return identifier.match(name).hasMatch();
}

// The same error is raised for a rejected name as for a table the catalogue lacks, so callers see
// one kind of failure for both.
platform::db::DbError unknownTable(const QString& table)
{
    return platform::db::DbError(QStringLiteral("Table unknown\n%1").arg(table),
                                 {platform::db::gds::dsqlError, platform::db::gds::unknownTable}, -204);
}

} // namespace

void TIBDataSetex::BuildTableSql(const QString& table)
{
    // Set before the catalogue queries below, which run in this transaction.
    transaction().setAutoStart(true);
    auto clearStatements = [this] {
        setSelectSql({});
        setRefreshSql({});
        setInsertSql({});
        setModifySql({});
        setDeleteSql({});
    };
    // The name is checked before it reaches the catalogue or any statement.
    if (!isPlainIdentifier(table)) {
        clearStatements();
        throw unknownTable(table);
    }

    // An empty column list is how an unknown table shows itself.
    const QStringList fields = platform::db::tableColumnNames(connection(), transaction(), table);
    if (fields.isEmpty()) {
        clearStatements();
        throw unknownTable(table);
    }

    const QStringList keys = platform::db::primaryKeyColumns(connection(), transaction(), table);

    // Cleared before the keyless return, so a table without a key gets no statements at all.
    clearStatements();
    if (keys.isEmpty())
        return;
    // Column names are spliced into the statements just as the table name is, so each must pass
    // the same test. The error is raised after the statements were cleared.
    for (const QString& name : fields + keys) {
        if (!isPlainIdentifier(name))
            throw platform::db::DbError(QStringLiteral("Column name %1 of %2 cannot be used in a statement").arg(name, table));
    }

    // Example: table T with fields A, B and key A gives "SELECT A ,B FROM T  WHERE A = :A ".
    const QString select = QStringLiteral("SELECT ") + JoinWithSeparator(fields, QStringLiteral(",")) + QStringLiteral(" FROM ")
                         + table + QLatin1Char(' ') + BuildWhereClause(keys, WhereMode::Plain);
    setSelectSql(select);
    setRefreshSql(select);
    setDeleteSql(QStringLiteral("DELETE FROM ") + table + QLatin1Char(' ') + BuildWhereClause(keys, WhereMode::OldValues));
    // For the same table: "INSERT INTO T (A ,B) VALUES (:A , :B)".
    setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + JoinWithSeparator(fields, QStringLiteral(","))
                 + QStringLiteral(")") + QStringLiteral(" VALUES (:") + JoinWithSeparator(fields, QStringLiteral(", :"))
                 + QStringLiteral(")"));
    // For the same table: "UPDATE T SET A = :A, B = :B  WHERE A = :OLD_A ".
    setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + BuildSetList(fields, keys) + QLatin1Char(' ')
                 + BuildWhereClause(keys, WhereMode::OldValues));
}

} // namespace core
