/*
 * Tests that the program folder is the running program's own unless a TempProgramFolder overrides
 * it while in scope. It also tests that a process still reports its program file and folder after
 * that file was replaced or deleted.
 */
#include "platform/os/ProgramFolder.h"
#include "support/TempProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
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
    // Leaving the scope restores the program's own folder.
    EXPECT_EQ(ProgramFolder::path(), own);
}

// An update replaces the program file while the program runs: the program still knows where it
// lies, so its files are not looked for elsewhere.
TEST(ProgramFolder, SurvivesTheProgramFileBeingReplacedOrDeleted)
{
    for (const bool replace : {true, false}) {
        QTemporaryDir dir;
        const QString program = dir.filePath("tessora");
        ASSERT_TRUE(QFile::copy(PROGRAM_FOLDER_HELPER, program));
        QProcess helper;
        helper.start(program, {});
        ASSERT_TRUE(helper.waitForStarted());
        // The helper's file is deleted while it runs and, in the replacing case, copied back anew
        // before the helper is asked to report.
        ASSERT_TRUE(QFile::remove(program));
        if (replace) {
            ASSERT_TRUE(QFile::copy(PROGRAM_FOLDER_HELPER, program));
        }
        // The helper waits for this line, so the file changes come before it reports.
        helper.write("go\n");
        helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished(10000));
        const QStringList lines = QString::fromLocal8Bit(helper.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        // Both cases report the path the program was started from, made canonical because the
        // temporary directory may lie behind a link.
        EXPECT_EQ(lines, (QStringList{folder + "/tessora", folder})) << replace;
    }
}
