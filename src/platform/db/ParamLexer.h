#pragma once

#include <QString>
#include <QStringList>

namespace platform::db {

// A statement text with its ":NAME" parameters turned into the engine's "?" markers.
struct ParsedSql
{
    QString sql;       // what the engine prepares
    QStringList names; // the parameter name of each "?" in order (a name may repeat)
};

// Finds the ":NAME" parameters of a statement. Nothing inside string literals (also q'{...}'),
// quoted identifiers or comments is touched; the bodies of procedure, trigger, function and
// package DDL and of EXECUTE BLOCK (after its AS) are PSQL, where ":NAME" is a variable and not
// a parameter, so they are left as written.
ParsedSql parseParameters(const QString& sql);

} // namespace platform::db
