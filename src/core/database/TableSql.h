#pragma once

#include <QString>
#include <QStringList>

namespace core {

// Building blocks of the statements that BuildTableSql writes for a table.

// The names joined with ",", every "," then replaced by a blank and the separator:
// A, B, C gives "A ,B ,C" with "," and "A , :B , :C" with ", :".
QString JoinWithSeparator(const QStringList& names, const QString& separator);

enum class WhereMode { Plain, OldValues };
// " WHERE K1 = :K1  AND K2 = :K2 " (":OLD_K1" ... in the old-values mode); empty for no keys.
QString BuildWhereClause(const QStringList& keys, WhereMode mode);

// "F1 = :F1, F2 = :F2" over the fields that are not keys; a key standing first in the field
// list stays, so a table made only of its key still gets a valid update.
QString BuildSetList(const QStringList& fields, const QStringList& keys);

} // namespace core
