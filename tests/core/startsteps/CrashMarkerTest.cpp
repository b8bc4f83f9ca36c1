/*
 * Checks CrashMarker in a temporary program folder. arm writes APPLICATION.LOC. If the marker is
 * already there from a run that never called clear, arm first deletes the NTX index files under
 * DB, in either letter case, and leaves other files such as the database in place. clear removes
 * the marker, so the next arm finds none and deletes nothing.
 */
#include "core/startsteps/CrashMarker.h"

#include "support/TempProgramFolder.h"

#include <gtest/gtest.h>

using core::CrashMarker;
using testing_support::TempProgramFolder;

namespace {

TEST(CrashMarkerTest, AMarkerLeftBehindClearsTheIndexFilesBeforeTheNextRun)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("DB/PRODUTO.NTX"), "index");
    folder.write(QStringLiteral("DB/cliente.ntx"), "index");
    // The database file has a different extension and must survive the cleanup that removes the
    // index files.
    folder.write(QStringLiteral("DB/SB1.GDB"), "database");

    // First run: no marker, the index files stay.
    ASSERT_TRUE(CrashMarker::arm().ok());
    EXPECT_TRUE(folder.exists(QStringLiteral("APPLICATION.LOC")));
    EXPECT_TRUE(folder.exists(QStringLiteral("DB/PRODUTO.NTX")));

    // The run ends without closing: the next start clears them and arms again.
    ASSERT_TRUE(CrashMarker::arm().ok());
    EXPECT_FALSE(folder.exists(QStringLiteral("DB/PRODUTO.NTX")));
    EXPECT_FALSE(folder.exists(QStringLiteral("DB/cliente.ntx")));
    EXPECT_TRUE(folder.exists(QStringLiteral("DB/SB1.GDB")));
    EXPECT_TRUE(folder.exists(QStringLiteral("APPLICATION.LOC")));
}

TEST(CrashMarkerTest, AnOrderlyCloseLeavesTheIndexFilesAlone)
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("DB/PRODUTO.NTX"), "index");
    ASSERT_TRUE(CrashMarker::arm().ok());
    CrashMarker::clear();
    EXPECT_FALSE(folder.exists(QStringLiteral("APPLICATION.LOC")));
    ASSERT_TRUE(CrashMarker::arm().ok());
    EXPECT_TRUE(folder.exists(QStringLiteral("DB/PRODUTO.NTX")));
}

} // namespace
