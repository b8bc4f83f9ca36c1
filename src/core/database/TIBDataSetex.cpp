#include "core/database/TIBDataSetex.h"

#include "core/database/TableSql.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QRegularExpression>

namespace core {

namespace {

bool isPlainIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,62}$"));
    return identifier.match(name).hasMatch();
}

QStringList readNames(platform::db::Statement& query, const QString& table)
{
    query.param(QStringLiteral("TABLE")).setString(table);
    QStringList names;
    for (query.execute(); !query.eof(); query.next())
        names.append(query.field(0).asString().trimmed());
    return names;
}

platform::db::DbError unknownTable(const QString& table)
{
    return platform::db::DbError(QStringLiteral("Table unknown\n%1").arg(table),
                                 {platform::db::gds::dsqlError, platform::db::gds::unknownTable}, -204);
}

} // namespace

void TIBDataSetex::BuildTableSql(const QString& table)
{
    transaction().setAutoStart(true);
    auto clearStatements = [this] {
        setSelectSql({});
        setRefreshSql({});
        setInsertSql({});
        setModifySql({});
        setDeleteSql({});
    };
    if (!isPlainIdentifier(table)) {
        clearStatements();
        throw unknownTable(table);
    }

    platform::db::Statement fieldsQuery(
        connection(), transaction(),
        QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE (TRIM(RDB$RELATION_NAME)=:TABLE)AND "
                       "(RDB$SYSTEM_FLAG=0)ORDER BY RDB$FIELD_POSITION"));
    const QStringList fields = readNames(fieldsQuery, table);
    if (fields.isEmpty()) {
        clearStatements();
        throw unknownTable(table);
    }

    platform::db::Statement keysQuery(
        connection(), transaction(),
        QStringLiteral("SELECT C.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS A JOIN RDB$INDICES B ON "
                       "(A.RDB$INDEX_NAME=B.RDB$INDEX_NAME)JOIN RDB$INDEX_SEGMENTS C ON "
                       "(C.RDB$INDEX_NAME=B.RDB$INDEX_NAME)WHERE (A.RDB$CONSTRAINT_TYPE='PRIMARY KEY')AND "
                       "(A.RDB$RELATION_NAME=:TABLE)AND (B.RDB$UNIQUE_FLAG=1)"));
    const QStringList keys = readNames(keysQuery, table);

    clearStatements();
    if (keys.isEmpty())
        return;
    for (const QString& name : fields + keys) {
        if (!isPlainIdentifier(name))
            throw platform::db::DbError(QStringLiteral("Column name %1 of %2 cannot be used in a statement").arg(name, table));
    }

    const QString select = QStringLiteral("SELECT ") + JoinWithSeparator(fields, QStringLiteral(",")) + QStringLiteral(" FROM ")
                         + table + QLatin1Char(' ') + BuildWhereClause(keys, WhereMode::Plain);
    setSelectSql(select);
    setRefreshSql(select);
    setDeleteSql(QStringLiteral("DELETE FROM ") + table + QLatin1Char(' ') + BuildWhereClause(keys, WhereMode::OldValues));
    setInsertSql(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + JoinWithSeparator(fields, QStringLiteral(","))
                 + QStringLiteral(")") + QStringLiteral(" VALUES (:") + JoinWithSeparator(fields, QStringLiteral(", :"))
                 + QStringLiteral(")"));
    setModifySql(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + BuildSetList(fields, keys) + QLatin1Char(' ')
                 + BuildWhereClause(keys, WhereMode::OldValues));
}

} // namespace core
