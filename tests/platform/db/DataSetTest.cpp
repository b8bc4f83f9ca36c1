/*
 * Exercises DataSet, the buffered and editable result set, over a table P that the fixture fills
 * with three rows. The fixture also gives the dataset its select, insert, modify, delete and
 * refresh statements, where :OLD_K binds the key a row had when it was read. Tests open the
 * dataset, move through it, edit, append, delete and post, then compare with stored(), which reads
 * the table back through a separate Statement. Further tests cover cancel, cached updates applied
 * as one batch, read-only use when no change statements are set, an edit on an empty result
 * becoming an insert, and NUMERIC columns written back digit for digit.
 */
#include "platform/db/DataSet.h"
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::DbError;
using platform::db::Statement;
using platform::os::Money;
namespace gds = platform::db::gds;

namespace {

class DataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_db.exec("CREATE TABLE P (K INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), PRECO NUMERIC(15,4));"
                  "INSERT INTO P VALUES (1, 'Água', 1.15);"
                  "INSERT INTO P VALUES (2, 'Sabão', 4.35);"
                  "INSERT INTO P VALUES (3, 'Café', 19.99)");
        m_ds.setSelectSql("SELECT K, NOME, PRECO FROM P ORDER BY K");
        m_ds.setInsertSql("INSERT INTO P (K, NOME, PRECO) VALUES (:K, :NOME, :PRECO)");
        m_ds.setModifySql("UPDATE P SET K = :K, NOME = :NOME, PRECO = :PRECO WHERE K = :OLD_K");
        m_ds.setDeleteSql("DELETE FROM P WHERE K = :OLD_K");
        m_ds.setRefreshSql("SELECT K, NOME, PRECO FROM P WHERE K = :K");
    }

    // The table as the database holds it: "K:NOME:PRECO" per row.
    QStringList stored()
    {
        // Uses the fixture's transaction, so it sees what the dataset wrote in that transaction
        // with no commit needed.
        Statement s(m_db.connection(), m_db.transaction(), "SELECT K, NOME, PRECO FROM P ORDER BY K");
        QStringList rows;
        // PRECO goes through money printed with two decimals, so 4.35 reads as "4.35" and a NULL
        // price as "0.00".
        for (s.execute(); !s.eof(); s.next())
            rows << s.fieldByName("K").asString() + ":" + s.fieldByName("NOME").asString() + ":"
                        + s.fieldByName("PRECO").asMoney().toPlainString(2);
        return rows;
    }

    testing_support::TempDatabase m_db;
    // Declared after m_db, so it is built from a connection and transaction that already exist.
    DataSet m_ds{m_db.connection(), m_db.transaction()};
};

TEST_F(DataSetTest, BrowsesBufferedRows)
{
    m_ds.open();
    EXPECT_EQ(m_ds.recordCount(), 3);
    // Right after open the cursor sits on the first row with bof true.
    EXPECT_TRUE(m_ds.bof());
    QStringList names;
    for (m_ds.first(); !m_ds.eof(); m_ds.next())
        names << m_ds.fieldByName("nome").asString();
    EXPECT_EQ(names, (QStringList{"Água", "Sabão", "Café"}));
    EXPECT_EQ(m_ds.fieldByName("NOME").asString(), QStringLiteral("Café")); // stays on the last row
    // With true as the third argument, "sabão" matches the stored "Sabão".
    EXPECT_TRUE(m_ds.locate("nome", QStringLiteral("sabão"), true));
    EXPECT_EQ(m_ds.fieldByName("K").asInteger(), 2);
    // A failed locate returns false and leaves the cursor on row 2, where the previous locate put
    // it.
    EXPECT_FALSE(m_ds.locate("K", std::int64_t{9}));
    EXPECT_EQ(m_ds.fieldByName("K").asInteger(), 2);
    EXPECT_THROW(m_ds.fieldByName("NOPE"), DbError);
}

TEST_F(DataSetTest, PostWritesEditsInsertsAndDeletesAtOnce)
{
    m_ds.open();
    m_ds.locate("K", std::int64_t{2});
    m_ds.edit();
    m_ds.fieldByName("K").setInteger(20); // a key change: the update finds the row by OLD_K
    // A NUMERIC field takes text with a decimal comma: "5,10" is stored as 5.1.
    m_ds.fieldByName("PRECO").setString(QStringLiteral("5,10"));
    m_ds.post();
    EXPECT_EQ(m_ds.fieldByName("PRECO").asMoney(), *Money::parsePlain(QStringLiteral("5.1")));

    m_ds.append();
    m_ds.fieldByName("K").setInteger(4);
    m_ds.fieldByName("NOME").setString(QStringLiteral("Açúcar"));
    // PRECO is never set on the appended row, so it stays NULL, and stored() shows it as 0.00.
    m_ds.post();

    m_ds.first();
    // Removes row K 1 at once; the count goes from 4 after the append back to 3.
    m_ds.deleteRecord();
    EXPECT_EQ(m_ds.recordCount(), 3);
    // stored() orders by K, so the row re-keyed to 20 now comes last.
    EXPECT_EQ(stored(), (QStringList{"3:Café:19.99", "4:Açúcar:0.00", "20:Sabão:5.10"}));
}

TEST_F(DataSetTest, CancelRestoresAndAFailedPostStaysInEdit)
{
    m_ds.open();
    m_ds.edit();
    m_ds.fieldByName("NOME").setString(QStringLiteral("X"));
    m_ds.cancel();
    EXPECT_EQ(m_ds.fieldByName("NOME").asString(), QStringLiteral("Água"));

    m_ds.edit();
    m_ds.fieldByName("K").setInteger(3); // clashes with the third row
    try {
        // K 3 already exists, so the UPDATE sent by post violates the primary key.
        m_ds.post();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.hasGdsCode(gds::uniqueKeyViolation));
    }
    // The failed post keeps the dataset in Edit with the clashing value, so the caller can mend it
    // or cancel.
    EXPECT_EQ(m_ds.state(), DataSetState::Edit);
    m_ds.cancel();
    // The cancel leaves row 1 as it was read, key included.
    EXPECT_EQ(stored().first(), QStringLiteral("1:Água:1.15"));
}

TEST_F(DataSetTest, CachedUpdatesApplyAllOrNothing)
{
    // Must be set before open; edits, deletes and inserts are then kept in the dataset until
    // applyUpdates.
    m_ds.setCachedUpdates(true);
    m_ds.open();
    m_ds.edit();
    m_ds.fieldByName("NOME").setString(QStringLiteral("Água mineral"));
    m_ds.post();
    m_ds.last();
    // Removes row K 3 from the cache; stored() still has it until the batch is applied.
    m_ds.deleteRecord();
    m_ds.append();
    m_ds.fieldByName("K").setInteger(2); // clashes: the whole batch must stay unwritten
    m_ds.post();
    EXPECT_TRUE(m_ds.updatesPending());
    // The insert with key 2 fails, and none of the three changes is left in the table.
    EXPECT_THROW(m_ds.applyUpdates(), DbError);
    EXPECT_EQ(stored(), (QStringList{"1:Água:1.15", "2:Sabão:4.35", "3:Café:19.99"}));

    // The cache is intact: mend the clash and apply again.
    m_ds.edit();
    m_ds.fieldByName("K").setInteger(5);
    m_ds.post();
    m_ds.applyUpdates();
    // The name change, the delete of K 3 and the insert of K 5 are all written, the new row with
    // NULL NOME and PRECO.
    EXPECT_EQ(stored(), (QStringList{"1:Água mineral:1.15", "2:Sabão:4.35", "5::0.00"}));
}

TEST_F(DataSetTest, CachedUpdatesWrittenOnApply)
{
    m_ds.setCachedUpdates(true);
    m_ds.open();
    m_ds.edit();
    m_ds.fieldByName("NOME").setString(QStringLiteral("Água mineral"));
    m_ds.post();
    m_ds.last();
    m_ds.deleteRecord();
    m_ds.append();
    m_ds.fieldByName("K").setInteger(7);
    m_ds.fieldByName("PRECO").setMoney(*Money::parsePlain(QStringLiteral("0.29")));
    m_ds.post();
    EXPECT_EQ(stored().size(), 3); // nothing written yet
    m_ds.applyUpdates();
    // After a successful apply nothing is left pending.
    EXPECT_FALSE(m_ds.updatesPending());
    EXPECT_EQ(stored(), (QStringList{"1:Água mineral:1.15", "2:Sabão:4.35", "7::0.29"}));
}

TEST_F(DataSetTest, WithoutChangeStatementsTheDataSetIsReadOnly)
{
    DataSet readOnly(m_db.connection(), m_db.transaction());
    readOnly.setSelectSql("SELECT * FROM P WHERE K = :K");
    // Parameters of the select are bound before open.
    readOnly.paramByName("K").setInteger(1);
    readOnly.open();
    EXPECT_EQ(readOnly.recordCount(), 1);
    // With no insert, modify or delete statement set, every change is refused with a DbError,
    // setting a field included.
    EXPECT_THROW(readOnly.edit(), DbError);
    EXPECT_THROW(readOnly.append(), DbError);
    EXPECT_THROW(readOnly.deleteRecord(), DbError);
    EXPECT_THROW(readOnly.fieldByName("NOME").setString(QStringLiteral("x")), DbError);
}

TEST_F(DataSetTest, EditOnAnEmptyResultInsertsAndRefreshReadsTheRowAgain)
{
    m_ds.setSelectSql("SELECT K, NOME, PRECO FROM P WHERE K = :K");
    // No row has K -1, so the result is empty.
    m_ds.paramByName("K").setInteger(-1);
    m_ds.open();
    EXPECT_TRUE(m_ds.isEmpty());
    m_ds.edit();
    // With no row to edit, edit() starts an insert.
    EXPECT_EQ(m_ds.state(), DataSetState::Insert);
    m_ds.fieldByName("K").setInteger(9);
    m_ds.fieldByName("NOME").setString(QStringLiteral("Novo"));
    m_ds.post();

    // Changes the row outside the dataset, in the same transaction.
    Statement change(m_db.connection(), m_db.transaction(), "UPDATE P SET NOME = 'Mudado' WHERE K = 9");
    change.execute();
    // Reads the current row again through the refresh statement, bound by its K, so the outside
    // change shows.
    m_ds.refreshRow();
    EXPECT_EQ(m_ds.fieldByName("NOME").asString(), QStringLiteral("Mudado"));
}

} // namespace

// A row edited in a dataset writes its other NUMERIC values back as they were read, whatever
// their scale: a rate of six decimals and an amount beyond money's range stay exact.
TEST(DataSetNumericTest, EditingARowKeepsEveryDigitOfItsNumericColumns)
{
    testing_support::TempDatabase db;
    db.exec("CREATE TABLE R (K INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20), TAXA NUMERIC(18,6), TOTAL NUMERIC(18,2));"
            "INSERT INTO R VALUES (1, 'A', 1.234567, 987654321098765.43);");
    DataSet ds(db.connection(), db.transaction());
    ds.setSelectSql("SELECT K, NOME, TAXA, TOTAL FROM R");
    // Only NOME changes, but TAXA and TOTAL are written back too, with the values the dataset
    // read.
    ds.setModifySql("UPDATE R SET NOME = :NOME, TAXA = :TAXA, TOTAL = :TOTAL WHERE K = :OLD_K");
    ds.open();
    // asDecimal gives all six decimals, which money's four would cut.
    EXPECT_EQ(ds.fieldByName("TAXA").asDecimal().toPlainString(), QStringLiteral("1.234567"));
    ds.edit();
    ds.fieldByName("NOME").setString(QStringLiteral("B"));
    ds.post();
    // The CASTs let the engine print the stored digits, so any rounding of TAXA or TOTAL on the
    // way back would show here.
    EXPECT_EQ(db.rows("SELECT NOME, CAST(TAXA AS VARCHAR(30)), CAST(TOTAL AS VARCHAR(30)) FROM R"),
              QStringList({"B|1.234567|987654321098765.43"}));
}
