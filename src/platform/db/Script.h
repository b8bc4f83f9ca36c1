#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Transaction.h"
#include "platform/os/Result.h"

#include <QString>
#include <QStringList>

namespace platform::db {

// Splits a script into statements at its terminator (";" or "^", ...), honouring
// "SET TERM <new> <old>" lines, comments, string literals and quoted identifiers. A last
// statement without terminator counts. Fails on an unclosed literal or comment.
platform::os::Result<QStringList> splitScript(const QString& script, const QString& terminator);

// Runs a script statement by statement on a connection and transaction. Statements run as
// written (no parameters). Script commands: SET TERM, COMMIT [WORK] [RETAIN], ROLLBACK [WORK]
// [RETAIN], SET AUTODDL ON|OFF; SET SQL DIALECT and SET NAMES are accepted and ignored
// (the connection decides both).
class Script
{
public:
    Script(Connection& connection, Transaction& transaction);

    void setText(const QString& text) { m_text = text; }
    const QString& text() const { return m_text; }
    void setTerminator(const QString& terminator) { m_terminator = terminator; }
    // Commit retaining after each DDL statement.
    void setAutoDdl(bool on) { m_autoDdl = on; }

    // Whether the script splits into statements (what "the script parses" means here).
    platform::os::Status validate() const;
    // Raises DbError at the first failing statement; what ran before it stays as the
    // transaction holds it.
    void execute();

private:
    void run(const QString& statement, bool& autoDdl);

    Connection& m_connection;
    Transaction& m_transaction;
    QString m_text;
    QString m_terminator = QStringLiteral(";");
    bool m_autoDdl = false;
};

} // namespace platform::db
