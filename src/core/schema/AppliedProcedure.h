#pragma once

#include <QSet>
#include <QString>

#include <memory>

namespace platform::db {
class Connection;
class Transaction;
struct ProcedureHeader;
}

namespace core {

// Whether the database already holds the procedure as a CREATE OR ALTER / ALTER PROCEDURE
// statement of the schema file would leave it: same body (RDB$PROCEDURE_SOURCE), the same
// input and output parameters in the same order (names, types, sizes, character sets, NOT NULL,
// defaults as written), each a plain type (no domain, TYPE OF or collation), and a valid compiled
// body. Running such a statement again would change nothing but write the same metadata anew.
// A statement of another kind, or with a declaration the reader does not know, is never applied.
bool procedureStatementApplied(platform::db::Connection& db, platform::db::Transaction& transaction,
                               const platform::db::ProcedureHeader& header);

// procedureStatementApplied for many statements in a row, and which procedures a stored one
// calls, through catalogue statements prepared once.
class AppliedProcedures
{
public:
    AppliedProcedures(platform::db::Connection& db, platform::db::Transaction& transaction);
    ~AppliedProcedures();
    AppliedProcedures(const AppliedProcedures&) = delete;
    AppliedProcedures& operator=(const AppliedProcedures&) = delete;

    bool applied(const platform::db::ProcedureHeader& header);
    // The procedures among `procedures` that the stored procedure `name` calls.
    QSet<QString> called(const QString& name, const QSet<QString>& procedures);

private:
    struct Statements;
    std::unique_ptr<Statements> m_statements;
};

} // namespace core
