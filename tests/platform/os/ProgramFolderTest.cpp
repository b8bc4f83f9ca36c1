#include "platform/os/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using platform::os::ProgramFolder;

TEST(ProgramFolder, IsTheRunningProgramsFolderUnlessOverridden)
{
    const QString own = QFileInfo(ProgramFolder::programFile()).absolutePath();
    EXPECT_EQ(ProgramFolder::path(), own);
    {
        testing_support::TempProgramFolder folder;
        EXPECT_EQ(ProgramFolder::path(), folder.path());
    }
    EXPECT_EQ(ProgramFolder::path(), own);
}
