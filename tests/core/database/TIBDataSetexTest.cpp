/*
 * Tests the table data set that CreateIBDataSetex builds. Each test gets a fresh temporary
 * database: PRECO has a two-column primary key and two rows, SEM_CHAVE has no key, and ID is
 * empty. BuildTableSql reads the catalogue and fills five SQL texts. The tests check those texts,
 * run them through open, edit, post, append and deleteRecord, and check the resulting rows with
 * count. Unknown names must throw and clear every text, and the ID counter functions are checked
 * against the ID table.
 */
#include "core/database/Database.h"
#include "core/database/IdCounter.h"
#include "core/database/TIBDataSetex.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using core::CreateIBDataSetex;
using platform::db::DbError;
using platform::db::Statement;
namespace gds = platform::db::gds;

namespace {

class TIBDataSetexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db.exec("CREATE TABLE PRECO (K1 INTEGER NOT NULL, NOME VARCHAR(10), K2 VARCHAR(5) NOT NULL,"
                  " VALOR NUMERIC(15,4), CONSTRAINT PK_PRECO PRIMARY KEY (K1, K2));"
                  "INSERT INTO PRECO VALUES (1, 'Um', 'A', 1.15);"
                  "INSERT INTO PRECO VALUES (1, 'Outro', 'B', 4.35);"
                  "CREATE TABLE SEM_CHAVE (X INTEGER);"
                  "CREATE TABLE ID (ID INTEGER NOT NULL, CONSTRAINT PK_ID PRIMARY KEY (ID))");
    }

    // Runs sql in the fixture's own transaction and returns the first column of the first row as
    // an integer, so it sees what the data set wrote through that same transaction.
    int count(const QString& sql)
    {
        Statement s(m_db.connection(), m_db.transaction(), sql);
        s.execute();
        return s.field(0).asInteger();
    }

    testing_support::TempDatabase m_db;
};

TEST_F(TIBDataSetexTest, BuildsStatementsFromTheCatalogue)
{
    const auto ds = CreateIBDataSetex(m_db.connection(), m_db.transaction());
    // Auto start is switched off and the transaction committed before the build; the expectation
    // after it requires BuildTableSql to leave auto start on again.
    m_db.transaction().setAutoStart(false);
    m_db.transaction().commit();
    ds->BuildTableSql("PRECO");
    EXPECT_TRUE(m_db.transaction().autoStart());
    // Select and refresh compare each key with its plain parameter, while delete and modify
    // compare with OLD_ parameters, so a key can change in an update.
    EXPECT_EQ(ds->selectSql(), QStringLiteral("SELECT K1 ,NOME ,K2 ,VALOR FROM PRECO  WHERE K1 = :K1  AND K2 = :K2 "));
    EXPECT_EQ(ds->refreshSql(), ds->selectSql());
    EXPECT_EQ(ds->deleteSql(), QStringLiteral("DELETE FROM PRECO  WHERE K1 = :OLD_K1  AND K2 = :OLD_K2 "));
    EXPECT_EQ(ds->insertSql(),
              QStringLiteral("INSERT INTO PRECO (K1 ,NOME ,K2 ,VALOR) VALUES (:K1 , :NOME , :K2 , :VALOR)"));
    // The SET list leaves out K2, the second key column, but keeps K1 because it stands first in
    // the column list.
    EXPECT_EQ(ds->modifySql(),
              QStringLiteral("UPDATE PRECO SET K1 = :K1, NOME = :NOME, VALOR = :VALOR  WHERE K1 = :OLD_K1  AND K2 = :OLD_K2 "));
}

TEST_F(TIBDataSetexTest, ItsStatementsEditInsertAndDeleteRows)
{
    const auto ds = CreateIBDataSetex(m_db.connection(), m_db.transaction());
    ds->BuildTableSql("PRECO");
    // The select's WHERE takes both key parameters, so open fetches exactly the row (1, 'B').
    ds->paramByName("K1").setInteger(1);
    ds->paramByName("K2").setString("B");
    ds->open();
    ASSERT_EQ(ds->recordCount(), 1);
    ds->edit();
    ds->fieldByName("NOME").setString(QStringLiteral("Ação"));
    ds->post();
    ds->append();
    ds->fieldByName("K1").setInteger(2);
    ds->fieldByName("K2").setString("C");
    ds->post();
    // The accented text must come back unchanged through the parameter and the column.
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRECO WHERE K1 = 1 AND K2 = 'B' AND NOME = 'Ação'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRECO"), 3);
    // The appended row (2, 'C') is still the current record here, so the delete removes it by its
    // old key values.
    ds->deleteRecord();
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRECO WHERE K1 = 2"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM PRECO WHERE K2 = 'A'"), 1); // the other row with K1 = 1 stays
}

TEST_F(TIBDataSetexTest, AnUnknownTableRaisesAndLeavesNoStatementsBehind)
{
    const auto ds = CreateIBDataSetex(m_db.connection(), m_db.transaction());
    ds->BuildTableSql("PRECO");
    // Each name must be rejected: a table that does not exist, a name carrying a second statement,
    // and a lower-case spelling of an existing table, so the name is matched exactly as given.
    for (const char* table : {"NAO_EXISTE", "PRECO; DROP TABLE ID", "preco"}) {
        try {
            ds->BuildTableSql(QString::fromLatin1(table));
            FAIL() << table;
        } catch (const DbError& e) {
            EXPECT_TRUE(e.hasGdsCode(gds::unknownTable)) << table;
        }
        // The failed call also clears the texts built for PRECO before the loop.
        EXPECT_TRUE(ds->selectSql().isEmpty()) << table;
        EXPECT_TRUE(ds->modifySql().isEmpty()) << table;
        EXPECT_TRUE(ds->insertSql().isEmpty()) << table;
        EXPECT_TRUE(ds->deleteSql().isEmpty()) << table;
        EXPECT_TRUE(ds->refreshSql().isEmpty()) << table;
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ID"), 0); // the table is still there
}

TEST_F(TIBDataSetexTest, ATableWithoutPrimaryKeyIsReadOnly)
{
    const auto ds = CreateIBDataSetex(m_db.connection(), m_db.transaction());
    ds->BuildTableSql("SEM_CHAVE");
    // With no primary key no WHERE clause can be built, so every text stays empty; a hand-set
    // select still opens, but edit throws DbError.
    EXPECT_TRUE(ds->selectSql().isEmpty());
    ds->setSelectSql("SELECT X FROM SEM_CHAVE");
    ds->open();
    EXPECT_THROW(ds->edit(), DbError);
}

TEST_F(TIBDataSetexTest, TheIdCounterCreatesItsRowAndKeepsOne)
{
    // With no row in ID the counter reads as 0.
    EXPECT_EQ(core::ReadIdCounter(m_db.connection(), m_db.transaction()), 0);
    core::WriteIdCounter(m_db.connection(), m_db.transaction(), 41);
    EXPECT_EQ(core::ReadIdCounter(m_db.connection(), m_db.transaction()), 41);
    core::WriteIdCounter(m_db.connection(), m_db.transaction(), 42);
    EXPECT_EQ(core::ReadIdCounter(m_db.connection(), m_db.transaction()), 42);
    // The second write updates the single row rather than adding another.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ID"), 1);

    // Written with commit retaining: another transaction sees it.
    platform::db::Transaction other(m_db.connection());
    Statement s(m_db.connection(), other, "SELECT ID FROM ID");
    s.execute();
    EXPECT_EQ(s.field(0).asInteger(), 42);
}

} // namespace
