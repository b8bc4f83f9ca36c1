/*
 * String helpers that splice names, already checked by the caller, into statement fragments. They
 * do no quoting or checking of their own.
 */
#include "core/database/TableSql.h"

namespace core {

QString JoinWithSeparator(const QStringList& names, const QString& separator)
{
    // A comma inside a name would be replaced too, since every comma, joined or not, is rewritten.
    QString joined = names.join(QLatin1Char(','));
    joined.replace(QLatin1String(","), QLatin1Char(' ') + separator);
    return joined;
}

QString BuildWhereClause(const QStringList& keys, WhereMode mode)
{
    if (keys.isEmpty())
        return {};
    const QString prefix = mode == WhereMode::OldValues ? QStringLiteral("OLD_") : QString();
    QString clause = QStringLiteral(" WHERE ") + keys.first() + QStringLiteral(" = :") + prefix + keys.first()
                   + QLatin1Char(' ');
    for (qsizetype i = 1; i < keys.size(); ++i)
        clause += QStringLiteral(" AND ") + keys[i] + QStringLiteral(" = :") + prefix + keys[i] + QLatin1Char(' ');
    return clause;
}

QString BuildSetList(const QStringList& fields, const QStringList& keys)
{
    QStringList set;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        // Only the first field is spared when it is a key; a key later in the list is skipped.
        if (i > 0 && keys.contains(fields[i]))
            continue;
        set.append(fields[i] + QStringLiteral(" = :") + fields[i]);
    }
    return set.join(QStringLiteral(", "));
}

} // namespace core
