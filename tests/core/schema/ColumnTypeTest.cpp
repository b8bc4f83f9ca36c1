/*
 * Feeds parameterType catalogue field descriptions and expects the declaration text for each
 * Firebird type. The expected texts include numeric and decimal forms, character lengths,
 * character sets and blob sub-types. Each result is checked with ok() before it is dereferenced,
 * and one description must be refused outright.
 */
#include "platform/db/ColumnType.h"

#include <gtest/gtest.h>

using namespace platform::db;

TEST(ColumnType, declaresEveryFirebirdColumnType)
{
    const struct { CatalogueFieldType field; const char* declaration; } cases[] = {
        {{8, 0, 0, 0, 4, {}, {}}, "INTEGER"},
        {{7, 0, 0, 0, 2, {}, {}}, "SMALLINT"},
        {{16, 0, 0, 0, 8, {}, {}}, "BIGINT"},
        {{16, 1, 15, -2, 8, {}, {}}, "NUMERIC (15,2)"},
        {{8, 2, 9, -3, 4, {}, {}}, "DECIMAL (9,3)"},
        {{7, 1, 4, -1, 2, {}, {}}, "NUMERIC (4,1)"},
        {{16, {}, {}, -4, 8, {}, {}}, "NUMERIC (18,4)"},      // dialect 1 numeric without sub-type
        {{10, {}, {}, 0, 4, {}, {}}, "FLOAT"},
        {{27, {}, {}, 0, 8, {}, {}}, "DOUBLE PRECISION"},
        {{12, {}, {}, 0, 4, {}, {}}, "DATE"},
        {{13, {}, {}, 0, 4, {}, {}}, "TIME"},
        {{35, {}, {}, 0, 8, {}, {}}, "TIMESTAMP"},
        {{23, {}, {}, 0, 1, {}, {}}, "BOOLEAN"},
        {{37, 0, {}, 0, 40, 40, {}}, "VARCHAR (40)"},
        {{37, 0, {}, 0, 20, 5, "UTF8"}, "VARCHAR (5) CHARACTER SET UTF8"},   // length in characters
        {{14, 0, {}, 0, 3, 3, {}}, "CHAR (3)"},
        {{261, 1, {}, 0, 8, {}, {}}, "BLOB SUB_TYPE TEXT"},
        {{261, 0, {}, 0, 8, {}, {}}, "BLOB SUB_TYPE 0"},
        {{261, 1, {}, 0, 8, {}, "UTF8"}, "BLOB SUB_TYPE TEXT CHARACTER SET UTF8"},
    };
    for (const auto& c : cases) {
        const auto type = parameterType(c.field);
        // ASSERT stops at the first refused row, so declaration() is never called on a failed
        // result.
        ASSERT_TRUE(type.ok()) << c.declaration;
        EXPECT_EQ(type->declaration(), QString::fromLatin1(c.declaration));
    }
    EXPECT_FALSE(parameterType({9, {}, {}, 0, 8, {}, {}}).ok()); // QUAD is no column type
}
