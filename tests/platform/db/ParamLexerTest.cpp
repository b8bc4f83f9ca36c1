/*
 * Checks parseParameters, which turns each :NAME parameter in SQL into a ? marker and lists the
 * names in order of appearance, repeats included. Each LexCase gives the input SQL, the expected
 * engine text and the expected names. The cases show that colons inside quoted literals,
 * double-quoted identifiers, q'{...}' literals and comments are left alone. In CREATE PROCEDURE
 * and trigger bodies nothing is replaced, while an EXECUTE BLOCK has only its parameter list
 * replaced.
 */
#include "platform/db/ParamLexer.h"

#include <gtest/gtest.h>

using platform::db::parseParameters;

namespace {

struct LexCase
{
    const char* sql;
    const char* engineSql;
    // One entry per marker in textual order, so a name used twice appears twice.
    QStringList names;
};

class ParamLexerTest : public ::testing::TestWithParam<LexCase>
{
};

TEST_P(ParamLexerTest, TurnsNamedParametersIntoMarkersOutsideLiteralsAndComments)
{
    const LexCase& c = GetParam();
    const auto parsed = parseParameters(QString::fromUtf8(c.sql));
    EXPECT_EQ(parsed.sql, QString::fromUtf8(c.engineSql));
    EXPECT_EQ(parsed.names, c.names);
}

// The second case shows a repeated :A giving a marker and an entry each time. The last case shows
// that a leading comment does not stop the statement being treated as an EXECUTE BLOCK: with no
// parameter list, nothing is replaced in it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParamLexerTest,
    ::testing::Values(
        LexCase{"SELECT * FROM T WHERE A = :A AND B=:b_2", "SELECT * FROM T WHERE A = ? AND B=?", {"A", "b_2"}},
        LexCase{"UPDATE T SET A = :A WHERE A = :OLD_A OR A = :A", "UPDATE T SET A = ? WHERE A = ? OR A = ?",
                {"A", "OLD_A", "A"}},
        LexCase{"SELECT ':X', 'it''s :Y', \":Z\" FROM T WHERE C = :C", "SELECT ':X', 'it''s :Y', \":Z\" FROM T WHERE C = ?",
                {"C"}},
        LexCase{"SELECT 1 -- :A here\nFROM T /* :B\n:C */ WHERE D = :D", "SELECT 1 -- :A here\nFROM T /* :B\n:C */ WHERE D = ?",
                {"D"}},
        LexCase{"SELECT q'{:A '}' FROM T WHERE B = :B", "SELECT q'{:A '}' FROM T WHERE B = ?", {"B"}},
        LexCase{"INSERT INTO T (A,B) VALUES (:A,:B)", "INSERT INTO T (A,B) VALUES (?,?)", {"A", "B"}},
        LexCase{"SELECT * FROM SP_X(:P_PEDIDO,:P_PROMO,:T_ITENS)ORDER BY DT DESC;",
                "SELECT * FROM SP_X(?,?,?)ORDER BY DT DESC;", {"P_PEDIDO", "P_PROMO", "T_ITENS"}},
        LexCase{"SELECT 'a:b' || :v FROM RDB$DATABASE", "SELECT 'a:b' || ? FROM RDB$DATABASE", {"v"}},
        // PSQL bodies: ":NAME" is a variable there.
        LexCase{"CREATE OR ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = :A; SUSPEND; END",
                "CREATE OR ALTER PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS BEGIN B = :A; SUSPEND; END", {}},
        LexCase{"recreate trigger TR for T before insert as begin new.A = :x; end",
                "recreate trigger TR for T before insert as begin new.A = :x; end", {}},
        LexCase{"EXECUTE BLOCK (P INTEGER = :P) RETURNS (R INTEGER) AS DECLARE V INTEGER; BEGIN R = :P; SUSPEND; END",
                "EXECUTE BLOCK (P INTEGER = ?) RETURNS (R INTEGER) AS DECLARE V INTEGER; BEGIN R = :P; SUSPEND; END",
                {"P"}},
        LexCase{"/* lead */ execute block as begin insert into T values (:a); end",
                "/* lead */ execute block as begin insert into T values (:a); end", {}}));

} // namespace
