/*
 * Tests the list of running processes, where each entry has a pid, its program file and whether
 * that file was replaced or deleted after the start. The helper find scans one listing for a pid.
 */
#include "platform/os/ProcessList.h"
#include "platform/os/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace platform::os;

namespace {

std::optional<RunningProcess> find(qint64 pid)
{
    // Returns a copy of the first entry with the pid, or nullopt when no entry has it.
    for (const RunningProcess& p : listProcesses()) {
        if (p.pid == pid)
            return p;
    }
    return std::nullopt;
}

} // namespace

TEST(ProcessList, ListsOwnProcessWithItsProgramFile)
{
    const std::optional<RunningProcess> own = find(::getpid());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(own->programFile, ProgramFolder::programFile());
    EXPECT_FALSE(own->programReplaced);
}

// A program file changed on disk after the start: the kernel marks the link " (deleted)"; the
// listing gives the original path back. A file really named so keeps its name.
TEST(ProcessList, ProgramFileReplacedOrDeletedOnDiskKeepsItsPath)
{
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    ASSERT_FALSE(sleep.isEmpty());
    enum class Change { Replaced, Deleted, None };
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"prog", Change::Replaced},
        {"prog", Change::Deleted},
        {"prog (deleted)", Change::None},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString program = dir.filePath(QString::fromUtf8(c.name));
        ASSERT_TRUE(QFile::copy(sleep, program));
        QProcess process;
        // sleep 30 keeps the copy running while its file is changed and the listing is read.
        process.start(program, {QStringLiteral("30")});
        ASSERT_TRUE(process.waitForStarted());
        if (c.change == Change::Replaced) {
            const QString fresh = dir.filePath(QStringLiteral("fresh"));
            ASSERT_TRUE(QFile::copy(sleep, fresh));
            // rename puts a new file in place of the program's, while the running process keeps
            // the old one.
            ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(program).constData()), 0);
        } else if (c.change == Change::Deleted) {
            ASSERT_TRUE(QFile::remove(program));
        }

        const std::optional<RunningProcess> listed = find(process.processId());
        ASSERT_TRUE(listed.has_value()) << c.name;
        // The expected path is canonical because the temporary directory may lie behind a symbolic
        // link, and the listing is expected to give the real path.
        EXPECT_EQ(listed->programFile, QFileInfo(dir.path()).canonicalFilePath() + QLatin1Char('/') + QString::fromUtf8(c.name)) << c.name;
        EXPECT_EQ(listed->programReplaced, c.change != Change::None) << c.name;
        // Killing and waiting end the sleep before the directory is removed.
        process.kill();
        process.waitForFinished();
    }
}
