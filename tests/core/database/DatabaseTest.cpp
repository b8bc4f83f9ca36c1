/*
 * Tests for how database logins are built from the settings file, and for the state the
 * transaction helpers leave a connection and its session in. TempProgramFolder and TempDatabase
 * give each test its own folder and database file.
 */
#include "core/database/Database.h"
#include "core/database/DatabaseSettings.h"
#include "platform/db/Statement.h"
#include "support/TempDatabase.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(DatabaseSettings, PasswordComesFromTheSettingsFile)
{
    testing_support::TempProgramFolder folder;
    // With no settings file, the password is empty rather than an error.
    EXPECT_EQ(core::AdministratorPassword(), QString());
    folder.write(QStringLiteral("settings.conf"), QStringLiteral("[database]\npassword=s3gredo\n").toUtf8());
    EXPECT_EQ(core::AdministratorPassword(), QStringLiteral("s3gredo"));
    // The creation password is the same value in upper case.
    EXPECT_EQ(core::CreationPassword(), QStringLiteral("S3GREDO"));
    const auto params = core::StandardConnectionParams(QStringLiteral("/x/DB/SB1.gdb"));
    EXPECT_EQ(params.user, QStringLiteral("SYSDBA"));
    EXPECT_EQ(params.password, QStringLiteral("s3gredo"));
    EXPECT_EQ(params.dialect, 3);

    // One builder for every way of logging on: creation in upper case, the one-shot script in
    // dialect 1.
    const auto login = core::ConnectionSettings::fromSettings();
    // Every builder targets the given file as SYSDBA. Only creation upper-cases the password, and
    // only oneShot uses dialect 1.
    struct Case { platform::db::ConnectionParams params; const char* password; int dialect; };
    const Case cases[] = {
        {login.standard(QStringLiteral("/x/a.gdb")), "s3gredo", 3},
        {login.creation(QStringLiteral("/x/a.gdb")), "S3GREDO", 3},
        {login.oneShot(QStringLiteral("/x/a.gdb")), "s3gredo", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.params.database, QStringLiteral("/x/a.gdb"));
        EXPECT_EQ(c.params.user, QStringLiteral("SYSDBA"));
        EXPECT_EQ(c.params.password, QString::fromLatin1(c.password));
        EXPECT_EQ(c.params.dialect, c.dialect);
    }

    // The shipped settings file carries the deployment's password.
    QFile shipped(QStringLiteral(TESSORA_SOURCE_DIR "/deploy/settings.conf"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    // The test file is replaced by the deployed one, which checks that a password ships without
    // depending on its value.
    folder.write(QStringLiteral("settings.conf"), shipped.readAll());
    EXPECT_FALSE(core::AdministratorPassword().isEmpty());
}

TEST(DatabaseSession, StartTransactionIfNeededKeepsAnActiveTransaction)
{
    testing_support::TempDatabase db;
    db.exec("CREATE TABLE T (A INTEGER)");
    platform::db::Statement insert(db.connection(), db.transaction(), "INSERT INTO T VALUES (1)");
    insert.execute();
    core::StartTransactionIfNeeded(db.transaction()); // active: nothing happens to the open work
    // The table is empty after the rollback, which shows the call did not commit the pending
    // insert.
    db.transaction().rollbackRetaining();
    platform::db::Statement count(db.connection(), db.transaction(), "SELECT COUNT(*) FROM T");
    count.execute();
    EXPECT_EQ(count.field(0).asInteger(), 0);

    db.transaction().commit();
    // After commit the transaction is inactive, so this call must start a new one.
    core::StartTransactionIfNeeded(db.transaction());
    EXPECT_TRUE(db.transaction().isActive());
}

TEST(DatabaseSession, WorkingSessionReconnectsAndStaysActive)
{
    testing_support::TempDatabase temp;
    const QString file = temp.databasePath();
    // The temporary connection is closed, so Database opens the file itself with the standard
    // parameters.
    temp.connection().close();

    core::Database database;
    database.db().setParams(core::StandardConnectionParams(file));
    database.db().open();
    // Auto-start lets the DDL below run without an explicit start.
    database.Sessao().setAutoStart(true);
    platform::db::Statement ddl(database.db(), database.Sessao(), "CREATE TABLE T (A INTEGER)");
    ddl.execute();

    // The connection must stay open and the session active and auto-starting, with CommitRetaining
    // as its default end action.
    core::StartWorkingSession(database.db(), database.Sessao());
    EXPECT_TRUE(database.db().isOpen());
    EXPECT_TRUE(database.Sessao().isActive());
    EXPECT_TRUE(database.Sessao().autoStart());
    EXPECT_EQ(database.Sessao().defaultAction(), platform::db::EndAction::CommitRetaining);
    platform::db::Statement count(database.db(), database.Sessao(), "SELECT COUNT(*) FROM T"); // the DDL was committed
    count.execute();
    EXPECT_EQ(count.field(0).asInteger(), 0);

    // Closing ends the session as well as the connection.
    core::CloseDatabase(database.db(), database.Sessao());
    EXPECT_FALSE(database.db().isOpen());
    EXPECT_FALSE(database.Sessao().isActive());
}

} // namespace
