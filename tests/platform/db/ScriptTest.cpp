/*
 * Tests splitScript, which cuts a script into statements at a terminator, skips terminators inside
 * literals and comments, and follows SET TERM. Also tests Script, which runs such a text against a
 * connection and transaction. The split tests check the pieces, the trailing blanks, and the
 * errors for an unclosed literal or comment. The run test covers DDL, procedures, and COMMIT and
 * ROLLBACK RETAIN lines, and checks that a failing statement stops the run while the statements
 * before it are kept.
 */
#include "platform/db/DbError.h"
#include "platform/db/Script.h"
#include "platform/db/Statement.h"
#include "support/Assertions.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using platform::db::DbError;
using platform::db::Script;
using platform::db::splitScript;
using platform::db::Statement;

namespace {

TEST(SplitScript, HonoursTerminatorsLiteralsCommentsAndSetTerm)
{
    const QString script = QStringLiteral(
        "-- heading; with a terminator\n"
        "CREATE TABLE A (X VARCHAR(10) DEFAULT ';');\n"
        "/* block ; comment */ INSERT INTO A VALUES ('a;b');\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P AS BEGIN INSERT INTO A VALUES ('^'); EXIT; END^\n"
        "SET TERM ; ^\n"
        "INSERT INTO \"A\" VALUES ('last')");
    const auto split = splitScript(script, QStringLiteral(";"));
    ASSERT_OK(split);
    // SET TERM lines give no statement of their own, terminators are dropped, and a leading
    // comment stays with the statement it precedes.
    EXPECT_EQ(split.value(),
              (QStringList{"-- heading; with a terminator\nCREATE TABLE A (X VARCHAR(10) DEFAULT ';')",
                           "/* block ; comment */ INSERT INTO A VALUES ('a;b')",
                           "CREATE PROCEDURE P AS BEGIN INSERT INTO A VALUES ('^'); EXIT; END",
                           "INSERT INTO \"A\" VALUES ('last')"}));
}

TEST(SplitScript, CaretScriptsAndBrokenScripts)
{
    // With "^" as terminator, ";" is ordinary text and stays in the first statement; the blanks
    // after the last "^" give no empty statement.
    const auto caret = splitScript(QStringLiteral("EXECUTE PROCEDURE X;^ SELECT 1 FROM RDB$DATABASE^  \n"),
                                   QStringLiteral("^"));
    ASSERT_TRUE(caret.ok());
    EXPECT_EQ(caret.value(), (QStringList{"EXECUTE PROCEDURE X;", "SELECT 1 FROM RDB$DATABASE"}));

    // An unclosed literal or block comment makes the split fail instead of returning a partial
    // list.
    EXPECT_FALSE(splitScript(QStringLiteral("INSERT INTO A VALUES ('open;"), QStringLiteral(";")).ok());
    EXPECT_FALSE(splitScript(QStringLiteral("SELECT 1 FROM X /* never closed"), QStringLiteral(";")).ok());
    EXPECT_TRUE(splitScript(QStringLiteral("  -- only a comment\n"), QStringLiteral(";")).value().isEmpty());
}

TEST(ScriptRun, RunsDdlProceduresAndCommands)
{
    testing_support::TempDatabase db;
    Script script(db.connection(), db.transaction());
    script.setAutoDdl(true);
    // P_ADD(1) is committed, P_ADD(2) is undone by ROLLBACK RETAIN and P_ADD(3) stays in the open
    // transaction, so the table ends with 1 and 3.
    script.setText(QStringLiteral(
        "CREATE TABLE A (X INTEGER);\n"
        "SET TERM ^ ;\n"
        "CREATE OR ALTER PROCEDURE P_ADD (V INTEGER) AS BEGIN INSERT INTO A VALUES (:V); END^\n"
        "SET TERM ; ^\n"
        "EXECUTE PROCEDURE P_ADD(1);\n"
        "COMMIT WORK;\n"
        "EXECUTE PROCEDURE P_ADD(2);\n"
        "ROLLBACK RETAIN;\n"
        "EXECUTE PROCEDURE P_ADD(3);"));
    // validate() splits the text before anything is executed.
    ASSERT_TRUE(script.validate().ok());
    script.execute();
    Statement s(db.connection(), db.transaction(), "SELECT LIST(X) AS L FROM (SELECT X FROM A ORDER BY X)");
    s.execute();
    EXPECT_EQ(s.fieldByName("L").asString(), QStringLiteral("1,3"));

    Script broken(db.connection(), db.transaction());
    broken.setText(QStringLiteral("INSERT INTO A VALUES (4); INSERT INTO NOWHERE VALUES (5); INSERT INTO A VALUES (6)"));
    // The second insert names an unknown table; the error propagates and the third statement is
    // never run.
    EXPECT_THROW(broken.execute(), DbError);
    s.execute();
    // The first insert of the broken script stays in the transaction, so 4 appears after the
    // failure.
    EXPECT_EQ(s.fieldByName("L").asString(), QStringLiteral("1,3,4"));
}

} // namespace
