/*
 * Looks up the procedure's type row, then reads its input parameters in declared order, and
 * collects each mismatch as a message. If the procedure is missing, it returns at once with that
 * single message. If the parameter lists differ, it returns before the default check, because the
 * positions would no longer line up with the contract's.
 */
#include "core/schema/ProcedureContractCheck.h"

#include "platform/db/Statement.h"

namespace core {

using platform::db::Statement;

QStringList checkProcedureContract(platform::db::Connection& db, platform::db::Transaction& transaction,
                                   const ProcedureContract& contract)
{
    // Filled in order of checking; the kind mismatch, if any, comes before any parameter message.
    QStringList problems;
    Statement procedure(db, transaction,
                        QStringLiteral("SELECT RDB$PROCEDURE_TYPE FROM RDB$PROCEDURES "
                                       "WHERE RDB$PROCEDURE_NAME = :NOME AND RDB$PACKAGE_NAME IS NULL"));
    procedure.param(QStringLiteral("NOME")).setString(contract.name());
    procedure.execute();
    if (procedure.eof())
        return {QStringLiteral("%1: not in the database").arg(contract.name())};
    // RDB$PROCEDURE_TYPE: 1 selectable (it suspends), 2 executable.
    const bool selectable = procedure.field(0).asInteger() == 1;
    // Example: the catalogue says type 1 (selectable) and the contract says Executable, so the
    // message reads "X: is selectable, the calls expect it executable".
    if (selectable != (contract.kind() == ProcedureKind::Selectable))
        problems.append(QStringLiteral("%1: is %2, the calls expect it %3")
                            .arg(contract.name(), selectable ? QStringLiteral("selectable") : QStringLiteral("executable"),
                                 selectable ? QStringLiteral("executable") : QStringLiteral("selectable")));

    Statement parameters(db, transaction,
                         QStringLiteral("SELECT TRIM(RDB$PARAMETER_NAME), RDB$DEFAULT_SOURCE FROM RDB$PROCEDURE_PARAMETERS "
                                        "WHERE RDB$PROCEDURE_NAME = :NOME AND RDB$PARAMETER_TYPE = 0 "
                                        "AND RDB$PACKAGE_NAME IS NULL ORDER BY RDB$PARAMETER_NUMBER"));
    parameters.param(QStringLiteral("NOME")).setString(contract.name());
    QStringList names;
    QList<bool> defaults;
    // Names come trimmed by the SQL. A parameter counts as having a default when its default
    // source is not null.
    for (parameters.execute(); !parameters.eof(); parameters.next()) {
        names.append(parameters.field(0).asString());
        defaults.append(!parameters.field(1).isNull());
    }
    // The lists are compared whole, so both count and order must match exactly, letter case
    // included.
    if (names != contract.parameters()) {
        problems.append(QStringLiteral("%1: input parameters (%2), the calls pass (%3)")
                            .arg(contract.name(), names.join(QStringLiteral(", ")),
                                 contract.parameters().join(QStringLiteral(", "))));
        return problems;
    }
    // Only positions from requiredCount onward need defaults. Example: parameters A, B, C with
    // requiredCount 1 means B and C are checked; a requiredCount at or past the size checks
    // nothing.
    for (int i = contract.requiredCount(); i < names.size(); ++i)
        if (!defaults.at(i))
            problems.append(QStringLiteral("%1: %2 may be left out by a call but has no default")
                                .arg(contract.name(), names.at(i)));
    return problems;
}

} // namespace core
