/*
 * Tests runOneShotScript, which runs an ALTER.CFG file of statements ended by "^" from the program
 * folder once. After a run the file is gone and the connection is closed. A failing script is kept
 * aside as ALTER.CFG.*.falhou with a .log holding its error, and schema statements already run
 * stay in place. With no database yet, the script waits untouched, and the cleanup callback is not
 * called.
 */
#include "core/schema/OneShotScript.h"

#include "SchemaTestSupport.h"
#include "platform/os/Paths.h"

#include <gtest/gtest.h>

using platform::os::ListOptions;
using platform::os::Paths;
using schema_test::UpgradeFixture;

namespace {

int tableCount(UpgradeFixture& f, const char* table)
{
    // runOneShotScript leaves the connection closed, so it is reopened before querying.
    if (!f.db().isOpen())
        f.db().open();
    // Table names are matched as stored in RDB$RELATIONS, so callers pass them in upper case.
    return f.count(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '%1'").arg(table));
}

} // namespace

TEST(OneShotScript, runsOnceAndIsRemoved)
{
    UpgradeFixture f;
    f.folder().write("ALTER.CFG", "CREATE TABLE NOVA (A INTEGER)^\r\nCREATE TABLE OUTRA (B INTEGER)^");
    int cleaned = 0;
    // The callback counts how often cleanup runs, and a successful run calls it exactly once.
    core::runOneShotScript(f.db(), f.sessao(), core::ConnectionSettings(schema_test::Password), [&] { ++cleaned; });
    EXPECT_EQ(cleaned, 1);
    EXPECT_FALSE(f.db().isOpen());
    EXPECT_TRUE(Paths::list(f.folder().path(), QStringLiteral("ALTER*")).isEmpty());
    EXPECT_EQ(tableCount(f, "NOVA"), 1);
    EXPECT_EQ(tableCount(f, "OUTRA"), 1);
}

TEST(OneShotScript, aTableOrFieldAddedAndThenFilledInOneScript)
{
    UpgradeFixture f;
    // Each statement must see the table or field created by an earlier statement in the same
    // script.
    f.folder().write("ALTER.CFG", "CREATE TABLE NOVA (A INTEGER, B VARCHAR(10))^\r\n"
                                  "INSERT INTO NOVA (A, B) VALUES (1, 'um')^\r\n"
                                  "ALTER TABLE NOVA ADD C INTEGER^\r\n"
                                  "UPDATE NOVA SET C = A + 41^\r\n");
    EXPECT_TRUE(core::runOneShotScript(f.db(), f.sessao(), core::ConnectionSettings(schema_test::Password), {}));
    EXPECT_TRUE(Paths::list(f.folder().path(), QStringLiteral("ALTER*")).isEmpty());
    ASSERT_EQ(tableCount(f, "NOVA"), 1);
    // C was set to A + 41 with A = 1, so the row is found only if all four statements ran.
    EXPECT_EQ(f.count(QStringLiteral("SELECT C FROM NOVA WHERE A = 1 AND B = 'um'")), 42);
}

TEST(OneShotScript, aFailingScriptKeepsTheSchemaChangesBeforeItsFailureLosesTheRestAndIsKeptAsideWithItsError)
{
    // Half applied: each statement that changes the schema was committed as it ran (the
    // statements after it could not see the new table or field otherwise) and stays; the rows
    // written after the last such statement are rolled back. The script is kept aside with its
    // error, never run again by itself.
    const struct { const char* name; QByteArray script; int tables; } cases[] = {
        {"failing statement", "CREATE TABLE NOVA (A INTEGER)^\r\nINSERT INTO NOVA VALUES (1)^\r\nINSERT INTO NAO_EXISTE VALUES (1)^", 1},
        {"unclosed literal", "CREATE TABLE NOVA (A INTEGER)^\r\nINSERT INTO NOVA VALUES ('x)^", 0},
    };
    for (const auto& c : cases) {
        UpgradeFixture f;
        f.folder().write("ALTER.CFG", c.script);
        core::runOneShotScript(f.db(), f.sessao(), core::ConnectionSettings(schema_test::Password), {});
        EXPECT_FALSE(f.db().isOpen()) << c.name;
        EXPECT_FALSE(f.folder().exists("ALTER.CFG")) << c.name; // it does not run again
        // Exactly one kept copy is expected, named after the script with a ".falhou" suffix and a
        // ".log" file beside it.
        const QStringList kept = Paths::list(f.folder().path(), QStringLiteral("ALTER.CFG.*.falhou"));
        ASSERT_EQ(kept.size(), 1) << c.name;
        EXPECT_EQ(f.folder().read(kept.first()), c.script) << c.name;
        const QByteArray log = f.folder().read(kept.first() + ".log");
        EXPECT_FALSE(log.trimmed().isEmpty()) << c.name;
        EXPECT_EQ(tableCount(f, "NOVA"), c.tables) << c.name;
        // Rows are counted only where the table survived, and the inserted row must have been
        // rolled back.
        if (c.tables) {
            EXPECT_EQ(f.count(QStringLiteral("SELECT COUNT(*) FROM NOVA")), 0) << c.name;
        }
    }
}

TEST(OneShotScript, waitsWhileThereIsNoDatabase)
{
    // Empty starts without DB/SB1.gdb.
    UpgradeFixture f(UpgradeFixture::Empty);
    f.folder().write("ALTER.CFG", "CREATE TABLE NOVA (A INTEGER)^");
    bool cleaned = false;
    core::runOneShotScript(f.db(), f.sessao(), core::ConnectionSettings(schema_test::Password), [&] { cleaned = true; });
    EXPECT_FALSE(cleaned);
    // The script stays byte for byte, to run once a database exists.
    EXPECT_EQ(f.folder().read("ALTER.CFG"), "CREATE TABLE NOVA (A INTEGER)^");
}
