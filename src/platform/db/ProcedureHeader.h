#pragma once

#include "platform/db/ColumnType.h"

#include <QList>
#include <QString>

#include <optional>

namespace platform::db {

// One parameter of a procedure statement, its type written out as ParameterType does for the
// catalogue's fields ("NUMERIC" "18,4", "VARCHAR" "60", "CHAR" "1" for a bare CHAR). The
// character set is the one written (upper case), empty when none is.
struct DeclaredParameter
{
    QString name;
    ParameterType type;
    bool notNull = false;
    // The default as written, from its "=" or DEFAULT to the end of its value; empty without one.
    QString defaultSource;
};

enum class ProcedureVerb { Create, CreateOrAlter, Alter, Recreate };

// The head of a PSQL procedure statement: CREATE [OR ALTER], ALTER or RECREATE PROCEDURE, the
// name, the input and output parameters and the body after AS.
struct ProcedureHeader
{
    ProcedureVerb verb = ProcedureVerb::Create;
    // Upper case unless it was written in double quotes.
    QString name;
    QList<DeclaredParameter> inputs;
    QList<DeclaredParameter> outputs;
    // What follows AS, trimmed: what the engine keeps as the procedure's source.
    QString body;
};

// Reads the statement's head. Nothing when it is no such statement, or when it declares
// something beyond plain types (domains, TYPE OF, collations, array or sized BLOB types,
// external procedures): a caller comparing the statement with the database then treats it as
// changed.
std::optional<ProcedureHeader> readProcedureHeader(const QString& statement);

} // namespace platform::db
