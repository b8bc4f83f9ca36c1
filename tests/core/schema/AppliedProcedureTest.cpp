/*
 * Checks core::procedureStatementApplied, which decides from a procedure statement's parsed head
 * whether running it would leave the stored procedure as it is. It also checks that a schema
 * upgrade recompiles the callers of a replaced procedure. Each case builds its own UpgradeFixture:
 * the stored procedure is created by executing SQL, then the statement from the file is read with
 * readProcedureHeader and compared against the database. The cases push on false, and on no
 * answer, for every change or declaration the comparison cannot judge.
 */
#include "core/schema/AppliedProcedure.h"

#include "SchemaTestSupport.h"
#include "platform/db/ProcedureHeader.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

namespace {

using schema_test::UpgradeFixture;

// True when `statement` would leave the procedure as the database holds it; nothing when its
// head cannot be read.
std::optional<bool> applied(UpgradeFixture& f, const char* statement)
{
    // An unreadable head yields no answer at all, which is distinct from false.
    const auto header = platform::db::readProcedureHeader(QString::fromUtf8(statement));
    if (!header)
        return std::nullopt;
    return core::procedureStatementApplied(f.db(), f.sessao(), *header);
}

// Each declaration, made by the engine, is recognised in the statement that made it: every plain
// type the reader knows, written in the ways the schema file writes them.
TEST(AppliedProcedure, theStatementThatMadeAProcedureIsRecognisedAsApplied)
{
    // Rows cover numeric precision and scale, character sets, text blobs, defaults written with
    // "=" and with DEFAULT, NOT NULL, no parameters at all, comments and lower case, and quoted
    // mixed-case names.
    const char* const statements[] = {
        "CREATE OR ALTER PROCEDURE P (A INTEGER, B INT, C SMALLINT, D BIGINT, E NUMERIC(18,4), F DECIMAL(4,1), "
        "G NUMERIC(5), H NUMERIC(9,2), I DOUBLE PRECISION, J FLOAT, K DATE, L TIME, M TIMESTAMP, N BOOLEAN) "
        "RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END",
        "CREATE OR ALTER PROCEDURE P (A VARCHAR(60), B CHAR(3), C CHAR, D CHARACTER VARYING(10), "
        "E VARCHAR(10) CHARACTER SET UTF8, F VARCHAR(10) CHARACTER SET WIN1252, G BLOB SUB_TYPE TEXT, H BLOB) "
        "RETURNS (R VARCHAR(5) CHARACTER SET UTF8, S NUMERIC(18,2)) AS BEGIN R = 'á'; SUSPEND; END",
        "CREATE OR ALTER PROCEDURE P (A INTEGER NOT NULL, B INTEGER = 1, C VARCHAR(10) DEFAULT 'x, y', "
        "D INTEGER = NULL, E NUMERIC(18,2) = -1.5) AS BEGIN END",
        "CREATE OR ALTER PROCEDURE P\nAS\nBEGIN\n  EXIT;\nEND",
        "create or alter procedure p ( -- the key\n  a integer /* first */ , b varchar (8) )\n"
        "returns ( r integer )\nas\n  declare variable v integer;\nbegin\n  -- nothing\n  suspend;\nend",
        "CREATE OR ALTER PROCEDURE \"Proc\" (\"Low\" INTEGER) AS BEGIN END",
    };
    for (const char* statement : statements) {
        SCOPED_TRACE(statement);
        // A fresh fixture per statement, since every statement creates a procedure of the same
        // name.
        UpgradeFixture f;
        f.exec(QString::fromUtf8(statement));
        EXPECT_EQ(applied(f, statement), true);
        // ALTER of an existing procedure would leave it the same too.
        QString alter = QString::fromUtf8(statement);
        // Swaps the first fifteen characters by position, so the lower-case statement also becomes
        // an ALTER.
        alter.replace(0, QStringLiteral("CREATE OR ALTER").size(), QStringLiteral("ALTER"));
        EXPECT_EQ(applied(f, alter.toUtf8().constData()), true);
    }
}

// Whatever would change the procedure, or what the reader does not compare, is not applied.
TEST(AppliedProcedure, anyDifferenceOrAnUnknownDeclarationIsNotApplied)
{
    struct Case
    {
        const char* stored;
        const char* file;
        std::optional<bool> applied;
    };
    // Each row stores the first statement and asks about the second. Anything that would alter the
    // procedure must give false. A domain, TYPE OF, COLLATE, NUMERIC without precision or a view
    // must give no answer.
    const Case cases[] = {
        // The body.
        {"CREATE OR ALTER PROCEDURE P RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END",
         "CREATE OR ALTER PROCEDURE P RETURNS (R INTEGER) AS BEGIN R = 2; SUSPEND; END", false},
        // Sizes, precision, scale, types.
        {"CREATE OR ALTER PROCEDURE P (A VARCHAR(60)) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A VARCHAR(80)) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A CHAR(2)) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A VARCHAR(2)) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A NUMERIC(18,4)) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A NUMERIC(18,2)) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A NUMERIC(9,2)) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A NUMERIC(15,2)) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A NUMERIC(9,2)) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A DECIMAL(9,2)) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A BIGINT) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A DATE) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A TIMESTAMP) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A VARCHAR(5) CHARACTER SET UTF8) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A VARCHAR(5)) AS BEGIN END", false},
        // Defaults and NOT NULL.
        {"CREATE OR ALTER PROCEDURE P (A INTEGER = 1) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A INTEGER = 2) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER = 1) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A INTEGER NOT NULL) AS BEGIN END", false},
        // Parameters added, removed, renamed, reordered; outputs likewise.
        {"CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A INTEGER, B INTEGER) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER, B INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER, B INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (B INTEGER, A INTEGER) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P (A INTEGER) AS BEGIN END", "CREATE OR ALTER PROCEDURE P RETURNS (A INTEGER) AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P RETURNS (R INTEGER) AS BEGIN SUSPEND; END", "CREATE OR ALTER PROCEDURE P RETURNS (S INTEGER) AS BEGIN SUSPEND; END", false},
        // Another procedure, or none of that name.
        {"CREATE OR ALTER PROCEDURE P AS BEGIN END", "CREATE OR ALTER PROCEDURE Q AS BEGIN END", false},
        // Statements that would not leave it as it is, whatever it holds.
        {"CREATE OR ALTER PROCEDURE P AS BEGIN END", "CREATE PROCEDURE P AS BEGIN END", false},
        {"CREATE OR ALTER PROCEDURE P AS BEGIN END", "RECREATE PROCEDURE P AS BEGIN END", false},
        // Declarations that are not compared: never taken as applied.
        {"CREATE OR ALTER PROCEDURE P (A D_P) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A D_P) AS BEGIN END", std::nullopt},
        {"CREATE OR ALTER PROCEDURE P (A TYPE OF D_P) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A TYPE OF D_P) AS BEGIN END", std::nullopt},
        {"CREATE OR ALTER PROCEDURE P (A VARCHAR(5) COLLATE WIN_PTBR) AS BEGIN END",
         "CREATE OR ALTER PROCEDURE P (A VARCHAR(5) COLLATE WIN_PTBR) AS BEGIN END", std::nullopt},
        {"CREATE OR ALTER PROCEDURE P (A NUMERIC) AS BEGIN END", "CREATE OR ALTER PROCEDURE P (A NUMERIC) AS BEGIN END", std::nullopt},
        {"CREATE OR ALTER PROCEDURE P AS BEGIN END", "CREATE OR ALTER VIEW P AS SELECT 1 FROM RDB$DATABASE", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        UpgradeFixture f;
        // The domain must exist before the stored statements that use it can compile.
        f.exec(QStringLiteral("CREATE DOMAIN D_P AS INTEGER"));
        f.exec(QString::fromUtf8(c.stored));
        EXPECT_EQ(applied(f, c.file), c.applied);
    }
}

// A caller is compiled against the procedure it calls as the file now has it, wherever it stands in
// the file: after a new version of the callee, the caller's stored body, compiled against the old
// one, would fail in a new connection.
TEST(AppliedProcedure, aCallerOfAReplacedProcedureIsCompiledAgainWhereverItStandsInTheFile)
{
    // A reads R from B, B returns R and S, and C has nothing to do with either.
    const QString caller = QStringLiteral("<A name='A'><sql>CREATE OR ALTER PROCEDURE A RETURNS (R INTEGER) AS BEGIN "
                                          "SELECT R FROM B(1) INTO :R; SUSPEND; END^</sql></A>");
    const QString unrelated = QStringLiteral("<C name='C'><sql>CREATE OR ALTER PROCEDURE C AS BEGIN EXIT; END^</sql></C>");
    const auto callee = [](const char* outputs, const char* value) {
        return QStringLiteral("<B name='B'><sql>CREATE OR ALTER PROCEDURE B (P INTEGER) RETURNS (%1) AS BEGIN "
                              "S = -1; R = P + %2; SUSPEND; END^</sql></B>")
            .arg(QLatin1String(outputs), QLatin1String(value));
    };
    const auto schema = [&](const QString& procedures) {
        return (QStringLiteral("<r><banco><sql name='SB1'/></banco><procedures>") + procedures + QStringLiteral("</procedures></r>")).toUtf8();
    };
    struct Case
    {
        const char* what;
        bool callerFirst;
        const char* outputs;
        const char* value;
        const char* result;
    };
    // The first upgrade gives R = 1 + 1 = 2. A new body with value 10 gives 11. Swapped outputs
    // with value 1 must still give 2, which needs A compiled against B's new output order.
    const Case cases[] = {
        {"a new body, the caller after it", false, "R INTEGER, S INTEGER", "10", "11"},
        {"a new body, the caller before it", true, "R INTEGER, S INTEGER", "10", "11"},
        {"its outputs in another order, the caller after it", false, "S INTEGER, R INTEGER", "1", "2"},
        {"its outputs in another order, the caller before it", true, "S INTEGER, R INTEGER", "1", "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UpgradeFixture f;
        ASSERT_OK(f.upgrade(schema(callee("R INTEGER, S INTEGER", "1") + unrelated + caller)));
        ASSERT_EQ(f.scalar(QStringLiteral("SELECT R FROM A")), "2");
        // The current transaction number marks the point after which rewritten procedures are
        // counted.
        const QString before = f.scalar(QStringLiteral("SELECT CURRENT_TRANSACTION FROM RDB$DATABASE"));

        const QString b = callee(c.outputs, c.value);
        // Puts the caller before or after the callee in the file, so its recompilation cannot
        // depend on order.
        ASSERT_OK(f.upgrade(schema(c.callerFirst ? caller + unrelated + b : b + unrelated + caller)));
        // RDB$RECORD_VERSION holds the transaction that wrote each catalogue row, so rows above
        // the mark are the procedures this upgrade rewrote. Only A and B may appear, never C.
        platform::db::Statement written(f.db(), f.sessao(),
                                        QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES "
                                                       "WHERE RDB$RECORD_VERSION > :T ORDER BY 1"));
        written.param(QStringLiteral("T")).setInteger(before.toLongLong());
        QStringList names;
        for (written.execute(); !written.eof(); written.next())
            names.append(written.field(0).asString());
        written.close();
        EXPECT_EQ(names, QStringList({"A", "B"}));
        // In a connection of its own, as the program's next session has.
        f.db().close();
        f.db().open();
        EXPECT_EQ(f.scalar(QStringLiteral("SELECT R FROM A")), QString::fromLatin1(c.result));
    }
}

} // namespace
