#include "core/startup/SingleInstance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::SingleInstance;

namespace {

// Runs the event loop until `instance` is asked to come to the front (or 5 s pass).
bool waitForActivation(SingleInstance& instance)
{
    bool asked = false;
    QEventLoop loop;
    QObject::connect(&instance, &SingleInstance::activationRequested, &loop, [&] {
        asked = true;
        loop.quit();
    });
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    return asked;
}

// Two program folders ("a" and "b") and two runtime folders, as two sessions have.
class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        for (const char* folder : {"a", "b", "run1", "run2"})
            ASSERT_TRUE(QDir().mkpath(m_dir.filePath(QLatin1String(folder))));
    }

    QString program(const char* folder) const { return m_dir.filePath(QLatin1String(folder) + QStringLiteral("/tessora")); }
    QString runtime(const char* folder) const { return m_dir.filePath(QLatin1String(folder)); }

    QTemporaryDir m_dir;
};

TEST_F(SingleInstanceTest, SecondCopyOfTheSameProgramAsksTheFirstToComeToTheFront)
{
    SingleInstance first(program("a"), runtime("run1"));
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    SingleInstance second(program("a"), runtime("run1"));
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(waitForActivation(first));
}

// The lock lies in the program folder: a copy from another session, from the user's own runtime
// folder or none, or through a link to the folder, finds it all the same and leaves nothing there.
TEST_F(SingleInstanceTest, ALaterCopyIsTurnedAwayWhateverItsRuntimeFolderOrPath)
{
    ASSERT_TRUE(QFile::link(runtime("a"), m_dir.filePath(QStringLiteral("link"))));
    SingleInstance first(program("a"), runtime("run1"));
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    const QStringList before = QDir(runtime("a")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    struct Later
    {
        const char* name;
        QString program;
        QString runtime;
    };
    const Later laters[] = {
        {"another runtime folder", program("a"), runtime("run2")},
        {"the user's runtime folder", program("a"), QString()},
        {"through a link", m_dir.filePath(QStringLiteral("link/tessora")), runtime("run2")},
    };
    for (const Later& later : laters) {
        SCOPED_TRACE(later.name);
        SingleInstance copy(later.program, later.runtime);
        EXPECT_EQ(copy.acquire(), SingleInstance::Outcome::AnotherRunning);
    }
    EXPECT_EQ(QDir(runtime("a")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST_F(SingleInstanceTest, CopiesInDifferentFoldersRunSideBySide)
{
    SingleInstance a(program("a"), runtime("run1"));
    SingleInstance b(program("b"), runtime("run1"));
    EXPECT_EQ(a.acquire(), SingleInstance::Outcome::First);
    EXPECT_EQ(b.acquire(), SingleInstance::Outcome::First);
    EXPECT_NE(a.serverPath(), b.serverPath());
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheCopyThatHeldIt)
{
    {
        SingleInstance first(program("a"), runtime("run1"));
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    }
    // A socket file stays behind, as after a crash; it does not block the next start.
    SingleInstance next(program("a"), runtime("run1"));
    EXPECT_EQ(next.acquire(), SingleInstance::Outcome::First);
    SingleInstance later(program("a"), runtime("run1"));
    EXPECT_EQ(later.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(waitForActivation(next));
}

TEST_F(SingleInstanceTest, AProgramFolderThatCannotBeLockedIsReported)
{
    SingleInstance instance(m_dir.filePath(QStringLiteral("missing/tessora")), runtime("run1"));
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_FALSE(instance.errorString().isEmpty());
}

// Without a usable runtime folder the copy still runs: only the way to the front is missing.
TEST_F(SingleInstanceTest, AnUnusableRuntimeFolderStillLocksTheProgramFolder)
{
    SingleInstance first(program("a"), runtime("run1") + QStringLiteral("/missing"));
    EXPECT_EQ(first.acquire(), SingleInstance::Outcome::First);
    SingleInstance second(program("a"), runtime("run1"));
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::AnotherRunning);
}

} // namespace
