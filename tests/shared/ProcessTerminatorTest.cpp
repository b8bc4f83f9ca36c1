/*
 * These tests check shared::TerminateProcessesByPath against real processes. The fixture copies
 * one helper program, under a fresh random name, into two temporary folders, so both copies share
 * a base name but have different full paths. Started processes are owned by the fixture. killed
 * treats a crash exit within ten seconds as ended by the terminator, and running treats a process
 * still alive after 200 ms as spared.
 */
#include "shared/ProcessTerminator.h"
#include "support/TempProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The helper program copied under one fresh name into two folders, and the copies started.
class Terminating : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A random base-36 suffix keeps any unrelated process from sharing the name that a
        // bare-name call matches.
        m_name = "tessora_probe_" + QString::number(QRandomGenerator::global()->generate64(), 36);
        for (const QTemporaryDir* dir : {&m_a, &m_b})
            ASSERT_TRUE(QFile::copy(TERMINATOR_HELPER, dir->filePath(m_name)));
    }
    QString programA() const { return m_a.filePath(m_name); }
    QString programB() const { return m_b.filePath(m_name); }

    QProcess* start(const QString& program, const QStringList& arguments = {})
    {
        // Each QProcess is kept in m_processes, so the object stays alive until the fixture is
        // destroyed.
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess* p = m_processes.back().get();
        p->start(program, arguments);
        EXPECT_TRUE(p->waitForStarted()) << program.toStdString();
        return p;
    }
    // A crash exit means the process was ended from outside rather than returning from main.
    static bool killed(QProcess* p) { return p->waitForFinished(10000) && p->exitStatus() == QProcess::CrashExit; }
    static bool running(QProcess* p) { return !p->waitForFinished(200) && p->state() == QProcess::Running; }

    QTemporaryDir m_a;
    QTemporaryDir m_b;
    QString m_name;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

} // namespace

TEST_F(Terminating, FullPathEndsOnlyThatFilesCopiesBareNameEndsThemAnywhere)
{
    QProcess* a1 = start(programA());
    QProcess* a2 = start(programA());
    QProcess* b = start(programB());

    // A path to a file that does not exist ends nothing and returns false.
    EXPECT_FALSE(shared::TerminateProcessesByPath(m_a.filePath("other")));
    // Another letter case finds the file on disk, and only its processes end.
    EXPECT_TRUE(shared::TerminateProcessesByPath(m_a.filePath(m_name.toUpper())));
    EXPECT_TRUE(killed(a1));
    EXPECT_TRUE(killed(a2));
    EXPECT_TRUE(running(b));

    QProcess* a3 = start(programA());
    // An upper-case bare name matches copies in any folder, whatever their letter case.
    EXPECT_TRUE(shared::TerminateProcessesByPath(m_name.toUpper()));
    EXPECT_TRUE(killed(a3));
    EXPECT_TRUE(killed(b));
    // Once every copy has ended, both a bare name and a full path return false.
    EXPECT_FALSE(shared::TerminateProcessesByPath(m_name));
    EXPECT_FALSE(shared::TerminateProcessesByPath(programB()));
}

TEST_F(Terminating, ProgramReplacedOnDiskStillMatches)
{
    QProcess* old = start(programA());
    const QString fresh = m_a.filePath("fresh");
    ASSERT_TRUE(QFile::copy(TERMINATOR_HELPER, fresh));
    // The rename puts a new file in place under the old path, while the old process still runs the
    // replaced one. Both processes must still match that path.
    ASSERT_EQ(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(programA()).constData()), 0);
    QProcess* current = start(programA());

    EXPECT_TRUE(shared::TerminateProcessesByPath(programA()));
    EXPECT_TRUE(killed(old));
    EXPECT_TRUE(killed(current));
}

// A program that ends its own file's processes ends itself last, so copies listed before and
// after it are all gone by then.
TEST_F(Terminating, OwnProcessEndsLastAfterEveryOtherCopy)
{
    // Each case gives the helper's mode, whether it receives the full path or only the bare name,
    // and the exit code and output expected from it.
    const struct {
        const char* mode;
        bool fullPath;
        int exitCode;
        QByteArray output;
    } cases[] = {
        {"end", true, 0, ""},
        {"observe", false, 7, "others ended\n"},
    };
    for (const auto& c : cases) {
        QProcess* before = start(programA());
        QProcess* self = start(programA(), {c.mode, c.fullPath ? programA() : m_name});
        QProcess* after = start(programA());
        QProcess* elsewhere = start(programB());
        // The helper starts ending processes only after it reads this line.
        self->write("go\n");
        self->closeWriteChannel();
        ASSERT_TRUE(self->waitForFinished(10000)) << c.mode;
        // In "end" mode, a normal exit with code 0 rather than the helper's own 4 or 5 shows that
        // it was ended by the call itself. In "observe" mode, code 7 and "others ended" show that
        // the callback ran after every other copy had gone.
        EXPECT_EQ(self->exitStatus(), QProcess::NormalExit) << c.mode;
        EXPECT_EQ(self->exitCode(), c.exitCode) << c.mode;
        EXPECT_EQ(self->readAllStandardOutput(), c.output) << c.mode;
        EXPECT_TRUE(killed(before)) << c.mode;
        EXPECT_TRUE(killed(after)) << c.mode;
        // A full path spares the copy in the other folder; a bare name ends it too.
        EXPECT_TRUE(c.fullPath ? running(elsewhere) : killed(elsewhere)) << c.mode;
    }
}

// The system writes paths the Windows way: a path with "\" names a file below the program
// folder, never a bare name that no program file could carry.
TEST_F(Terminating, BackslashPathIsAPathBelowTheProgramFolder)
{
    testing_support::TempProgramFolder folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("IMG/promo"));
    const QString program = folder.file("IMG/promo/" + m_name);
    ASSERT_TRUE(QFile::copy(TERMINATOR_HELPER, program));
    QProcess* inFolder = start(program);
    QProcess* elsewhere = start(programA());

    // The backslash path, written in a different letter case, is resolved below the program
    // folder. The copy of the same name in m_a keeps running.
    EXPECT_TRUE(shared::TerminateProcessesByPath("img\\PROMO\\" + m_name));
    EXPECT_TRUE(killed(inFolder));
    EXPECT_TRUE(running(elsewhere));
}
