/*
 * Checks the stored-procedure text that crujScript builds from a table description, the column
 * list and the key columns, in two modes. In Upsert mode it builds a CRUJ_ procedure that updates,
 * inserts or deletes one row by key. In Insert mode it builds a CRUJ2_ procedure. The tests cover
 * exact text, parameter declarations, the key condition with an optional restriction, the special
 * PROGRAMAS body, and names that must be refused.
 */
#include "core/schema/CrujScript.h"
#include "support/Assertions.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

// Builds a column whose parameter type has a type name, an optional size and an empty third part,
// which is the character set when given (see column U below).
CrujColumn column(const char* name, const char* type, const char* size = "")
{
    return {QString::fromLatin1(name), platform::db::ParameterType{QString::fromLatin1(type), QString::fromLatin1(size), {}}};
}

QString script(const CrujTable& table, const QString& restriction, CrujMode mode)
{
    const auto text = crujScript(table, restriction, mode);
    EXPECT_OK(text);
    // On failure EXPECT_OK has already reported the error, and the empty string makes any text
    // comparison after it fail too.
    return text.ok() ? *text : QString();
}

} // namespace

TEST(CrujScript, upsertOfAOneColumnTableIsTheWholeTemplate)
{
    const CrujTable id{"ID", {"ID"}, {column("ID", "INTEGER")}};
    // Parameters come in the order CRUJDEL then one p_ per column. With CRUJDEL above zero,
    // RET_CRUJ ends as 1 when the key was absent and a row was inserted, and as 2 when an existing
    // row was updated. Otherwise it deletes by key and sets 2 only when a row went away.
    const QString expected =
        " CREATE or alter PROCEDURE CRUJ_ID \r\n"
        "  (CRUJDEL INTEGER, p_ID INTEGER ) \r\n"
        " RETURNS (RET_CRUJ INTEGER) \r\n"
        " AS \r\n"
        " begin \r\n"
        " if (CRUJDEL >0) then \r\n"
        "BEGIN \r\n"
        "  RET_CRUJ = 1; \r\n"
        "  UPDATE ID \r\n"
        "  SET  ID= COALESCE(:P_ID,ID) \r\n"
        "  WHERE ID = :p_ID ; \r\n"
        " \r\n"
        " if (row_count = 0) then \r\n"
        " begin \r\n"
        "  INSERT INTO ID ( ID) \r\n"
        "  VALUES  ( COALESCE(:p_ID,NULL)); \r\n"
        " end \r\n"
        " else \r\n"
        " begin \r\n"
        "   RET_CRUJ = 2; \r\n"
        " end \r\n"
        " END \r\n"
        "ELSE \r\n"
        "BEGIN \r\n"
        "   DELETE FROM ID \r\n"
        "  WHERE ID = :p_ID ; \r\n"
        "   if (ROW_COUNT > 0) then \r\n"
        "      RET_CRUJ = 2; \r\n"
        "END \r\n"
        "  SUSPEND; \r\n"
        "end^ GRANT EXECUTE ON PROCEDURE CRUJ_ID TO SYSDBA^";
    EXPECT_EQ(script(id, {}, CrujMode::Upsert), expected);
}

TEST(CrujScript, declaresEachParameterWithItsSize)
{
    const CrujTable table{"T", {"K1", "K2"},
                          {column("K1", "INTEGER"), column("K2", "CHAR", "3"), column("X", "VARCHAR", "40"),
                           column("V", "NUMERIC", "15,2"), column("D", "DOUBLE PRECISION"),
                           CrujColumn{"U", platform::db::ParameterType{"VARCHAR", "5", "UTF8"}}, column("N", "INTEGER")}};
    const QString text = script(table, {}, CrujMode::Insert);
    // A type without a size is followed by a single space before the comma, as in "INTEGER ,". A
    // sized type gets " (size)", and a character set is appended after the size.
    EXPECT_TRUE(text.contains(" (CRUJDEL INTEGER, p_K1 INTEGER , p_K2 CHAR (3), p_X VARCHAR (40), p_V NUMERIC (15,2),"
                              " p_D DOUBLE PRECISION , p_U VARCHAR (5) CHARACTER SET UTF8, p_N INTEGER ) \r\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" INSERT INTO T ( K1, K2, X, V, D, U, N) \r\n"));
    // Insert mode uses the CRUJ2_ prefix and an upper-case header without the leading space that
    // the Upsert template has.
    EXPECT_TRUE(text.startsWith("CREATE OR ALTER PROCEDURE CRUJ2_T \r\n"));
    EXPECT_TRUE(text.endsWith(" END^ GRANT EXECUTE ON PROCEDURE CRUJ2_T TO SYSDBA^"));
}

TEST(CrujScript, keyConditionCarriesTheRestrictionInUpdateAndDelete)
{
    const CrujTable table{"T", {"K1", "K2"}, {column("K1", "INTEGER"), column("K2", "INTEGER"), column("LOCAL", "CHAR", "1")}};
    const QString text = script(table, "LOCAL <> 'S'", CrujMode::Upsert);
    // Key columns are joined with lower-case "and", and the restriction follows with "AND". The
    // condition appears twice because the UPDATE and the DELETE each carry it.
    EXPECT_EQ(text.count("WHERE K1 = :p_K1 and K2 = :p_K2 AND LOCAL <> 'S' ;"), 2) << text.toStdString();
    EXPECT_TRUE(text.contains("SET  K1= COALESCE(:P_K1,K1), K2= COALESCE(:P_K2,K2), LOCAL= COALESCE(:P_LOCAL,LOCAL) \r\n"));
    // A blank restriction adds nothing.
    EXPECT_EQ(script(table, "  ", CrujMode::Upsert).count("WHERE K1 = :p_K1 and K2 = :p_K2 ;"), 2);
}

TEST(CrujScript, programasRefreshesOnlyItsFileColumnsOnLocalRows)
{
    const CrujTable table{"PROGRAMAS", {"CODIGO"},
                          {column("CODIGO", "INTEGER"), column("ARQRETORNADO", "VARCHAR", "100"),
                           column("NOME", "VARCHAR", "40"), column("DLLFUNC", "VARCHAR", "60"), column("LOCAL", "CHAR", "1")}};
    const QString text = script(table, {}, CrujMode::Upsert);
    // For PROGRAMAS the upsert first counts matching local rows, treating a null LOCAL as 'N',
    // into P_COUNT.
    EXPECT_TRUE(text.contains("COALESCE(LOCAL, 'N') = 'S' AND CODIGO = :P_CODIGO INTO :P_COUNT;"));
    // Only the two file columns are refreshed, and NOME and LOCAL are left out of the SET list.
    EXPECT_TRUE(text.contains(" SET  ARQRETORNADO= COALESCE(:P_ARQRETORNADO,ARQRETORNADO) , DLLFUNC= COALESCE(:P_DLLFUNC,DLLFUNC)  \r\n"))
        << text.toStdString();
    // The last line has no line break, so 40 lines show as 39 newlines.
    EXPECT_EQ(text.count('\n'), 39); // 40 lines
    // Its insert procedure is the common one.
    EXPECT_FALSE(script(table, {}, CrujMode::Insert).contains("P_COUNT"));
}

TEST(CrujScript, refusesNamesThatCannotBeSplicedOrDoNotFit)
{
    // Insert mode adds "CRUJ2_" (6 characters) to the 26-character table name, giving 32, one over
    // the limit. "p_" plus the 30-character column name also gives 32.
    const struct { const char* name; CrujTable table; } cases[] = {
        {"quoted table name", {"T; DROP", {"K"}, {column("K", "INTEGER")}}},
        {"procedure name over 31 characters", {"A_TABLE_NAME_OF_TWENTY_SIX", {"K"}, {column("K", "INTEGER")}}},
        {"column with a blank", {"T", {"K"}, {column("K", "INTEGER"), column("A B", "INTEGER")}}},
        {"parameter name over 31 characters", {"T", {"K"}, {column("K", "INTEGER"), column("COLUMN_NAME_OF_THIRTY_CHARS_XX", "INTEGER")}}},
        {"no key", {"T", {}, {column("K", "INTEGER")}}},
        {"no columns", {"T", {"K"}, {}}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(crujScript(c.table, {}, CrujMode::Insert).ok()) << c.name;
}
