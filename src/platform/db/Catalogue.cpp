#include "platform/db/Catalogue.h"

#include "platform/db/Statement.h"

namespace platform::db {

namespace {
constexpr int MaxIdentifierLength = 31;

bool isAsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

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

const QString PrimaryKeyQuery = QStringLiteral("SELECT TRIM(C.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS A "
                                               "JOIN RDB$INDICES B ON A.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                               "JOIN RDB$INDEX_SEGMENTS C ON C.RDB$INDEX_NAME = B.RDB$INDEX_NAME "
                                               "WHERE A.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' AND A.RDB$RELATION_NAME = :TABELA "
                                               "AND B.RDB$UNIQUE_FLAG = 1 ORDER BY C.RDB$FIELD_POSITION");
} // namespace

bool isRegularIdentifier(const QString& name)
{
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
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QStringList tableColumnNames(Connection& connection, Transaction& transaction, const QString& table)
{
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

PrimaryKeys::PrimaryKeys(Connection& connection, Transaction& transaction)
    : m_query(std::make_unique<Statement>(connection, transaction, PrimaryKeyQuery))
{
}

PrimaryKeys::~PrimaryKeys() = default;

QStringList PrimaryKeys::of(const QString& table)
{
    return names(*m_query, table);
}

} // namespace platform::db
