/*
 * Tests the database transaction wrapper against a temporary database that holds one integer table
 * T. Each test writes rows through the fixture's shared transaction and then compares two views of
 * them. visibleRows reads through that same transaction, so it sees uncommitted work.
 * committedRows opens and commits a separate transaction, so it sees only committed rows. The
 * tests cover retaining commit and rollback, named and guarded savepoints, the auto-start switch,
 * and what commit and closing the connection do to open cursors and pending work.
 */
#include "platform/db/DbError.h"
#include "platform/db/Statement.h"
#include "platform/db/Transaction.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using platform::db::DbError;
using platform::db::SavepointGuard;
using platform::db::Statement;
using platform::db::Transaction;
namespace gds = platform::db::gds;

namespace {

class TransactionTest : public ::testing::Test
{
protected:
    // SetUp runs before each test, so every test starts from an empty table T.
    void SetUp() override { m_db.exec("CREATE TABLE T (A INTEGER)"); }

    void insert(int a)
    {
        // Binds the value through the named parameter :A; the row stays uncommitted until the
        // fixture's transaction commits.
        Statement s(m_db.connection(), m_db.transaction(), "INSERT INTO T VALUES (:A)");
        s.param("A").setInteger(a);
        s.execute();
    }

    // The rows as another transaction sees them (committed work only).
    QList<int> committedRows()
    {
        Transaction other(m_db.connection());
        Statement s(m_db.connection(), other, "SELECT A FROM T ORDER BY A");
        QList<int> rows;
        for (s.execute(); !s.eof(); s.next())
            rows.append(s.fieldByName("A").asInteger());
        // Committing ends the reading transaction, so each call starts from a fresh snapshot.
        other.commit();
        return rows;
    }

    QList<int> visibleRows()
    {
        // Uses the fixture's own transaction, so rows it has inserted but not committed are
        // included.
        Statement s(m_db.connection(), m_db.transaction(), "SELECT A FROM T ORDER BY A");
        QList<int> rows;
        for (s.execute(); !s.eof(); s.next())
            rows.append(s.fieldByName("A").asInteger());
        return rows;
    }

    testing_support::TempDatabase m_db;
};

TEST_F(TransactionTest, CommitRetainingMakesWorkDurableAndStaysActive)
{
    insert(1);
    // Before any commit, another transaction sees nothing of the insert.
    EXPECT_TRUE(committedRows().isEmpty());
    m_db.transaction().commitRetaining();
    EXPECT_TRUE(m_db.transaction().isActive());
    EXPECT_EQ(committedRows(), QList<int>{1});
}

TEST_F(TransactionTest, RollbackRetainingUndoesAndStaysActive)
{
    insert(1);
    m_db.transaction().commitRetaining();
    insert(2);
    insert(3);
    // Undoes rows 2 and 3 but keeps 1, which commitRetaining already made durable; the transaction
    // stays active.
    m_db.transaction().rollbackRetaining();
    EXPECT_TRUE(m_db.transaction().isActive());
    EXPECT_EQ(visibleRows(), QList<int>{1});
    // A plain rollback ends the transaction; only the retained commit survives, so the committed
    // set is still {1}.
    m_db.transaction().rollback();
    EXPECT_FALSE(m_db.transaction().isActive());
    EXPECT_EQ(committedRows(), QList<int>{1});
}

TEST_F(TransactionTest, SavepointsUndoOnlyTheirPart)
{
    insert(1);
    m_db.transaction().savepoint(QStringLiteral("S1"));
    insert(2);
    // Rolling back to S1 drops 2 but keeps 1, and 3 is inserted afterwards, giving {1, 3}.
    m_db.transaction().rollbackToSavepoint(QStringLiteral("S1"));
    insert(3);
    EXPECT_EQ(visibleRows(), (QList<int>{1, 3}));
    {
        SavepointGuard guard(m_db.transaction());
        insert(4);
        // leaving without release(), as an exception would
    }
    {
        SavepointGuard guard(m_db.transaction());
        insert(5);
        guard.release();
    }
    // The guard left without release() undid 4, while the released guard kept 5.
    EXPECT_EQ(visibleRows(), (QList<int>{1, 3, 5}));
    // A savepoint name that is not a plain identifier must raise DbError instead of being run.
    EXPECT_THROW(m_db.transaction().savepoint(QStringLiteral("X; DROP TABLE T")), DbError);
}

TEST_F(TransactionTest, WithoutAutomaticStartAnInactiveTransactionRaises)
{
    // Ending the transaction first leaves it inactive, so the execute below is what tests
    // auto-start.
    m_db.transaction().commit();
    m_db.transaction().setAutoStart(false);
    Statement s(m_db.connection(), m_db.transaction(), "SELECT A FROM T");
    try {
        s.execute();
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.gdsCode(), gds::transactionNotActive);
    }
    // With auto-start back on, executing the same statement starts the transaction again.
    m_db.transaction().setAutoStart(true);
    s.execute();
    EXPECT_TRUE(m_db.transaction().isActive());
}

TEST_F(TransactionTest, CommitClosesOpenCursorsAndClosingTheConnectionCommitsByDefault)
{
    insert(1);
    insert(2);
    Statement s(m_db.connection(), m_db.transaction(), "SELECT A FROM T");
    s.execute();
    EXPECT_TRUE(s.isOpen());
    m_db.transaction().commit();
    EXPECT_FALSE(s.isOpen());

    insert(3);
    // Row 3 is still uncommitted when the connection closes; finding it after reopening shows that
    // close committed it.
    m_db.connection().close();
    EXPECT_FALSE(m_db.transaction().isActive());
    m_db.connection().open();
    EXPECT_EQ(committedRows(), (QList<int>{1, 2, 3}));
}

} // namespace
