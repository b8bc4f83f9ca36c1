/*
 * Tests the string helpers that build the data set's SQL. JoinWithSeparator puts a space before
 * each separator, BuildWhereClause joins key comparisons with AND in plain or OLD_ form, and
 * BuildSetList drops key columns except one that is the first column.
 */
#include "core/database/TableSql.h"

#include <gtest/gtest.h>

using namespace core;

TEST(TableSql, JoinWithSeparator)
{
    EXPECT_EQ(JoinWithSeparator({"A", "B", "C"}, ","), QStringLiteral("A ,B ,C"));
    EXPECT_EQ(JoinWithSeparator({"A", "B", "C"}, ", :"), QStringLiteral("A , :B , :C"));
    EXPECT_EQ(JoinWithSeparator({"A"}, ", :"), QStringLiteral("A"));
    EXPECT_EQ(JoinWithSeparator({}, ","), QString());
}

TEST(TableSql, WhereClauseComparesEachKeyWithItsParameter)
{
    EXPECT_EQ(BuildWhereClause({}, WhereMode::Plain), QString());
    EXPECT_EQ(BuildWhereClause({"K1", "K2"}, WhereMode::Plain), QStringLiteral(" WHERE K1 = :K1  AND K2 = :K2 "));
    EXPECT_EQ(BuildWhereClause({"K1", "K2"}, WhereMode::OldValues),
              QStringLiteral(" WHERE K1 = :OLD_K1  AND K2 = :OLD_K2 "));
}

TEST(TableSql, SetListLeavesOutKeysUnlessOneStandsFirst)
{
    // A single column that is also the key still yields its assignment, since it stands first.
    EXPECT_EQ(BuildSetList({"ID"}, {"ID"}), QStringLiteral("ID = :ID"));
    EXPECT_EQ(BuildSetList({"K1", "A", "K2", "B"}, {"K1", "K2"}), QStringLiteral("K1 = :K1, A = :A, B = :B"));
    EXPECT_EQ(BuildSetList({"A", "K", "B"}, {"K"}), QStringLiteral("A = :A, B = :B"));
}
