#include "core/startup/SingleInstance.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using core::SingleInstance;

namespace {

class SingleInstanceTest : public ::testing::Test
{
protected:
    QTemporaryDir m_runtime;
};

TEST_F(SingleInstanceTest, SecondCopyOfTheSameProgramAsksTheFirstToComeToTheFront)
{
    SingleInstance first(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    QSignalSpy fronted(&first, &SingleInstance::activationRequested);

    SingleInstance second(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(fronted.wait(5000));
    EXPECT_EQ(fronted.count(), 1);
}

TEST_F(SingleInstanceTest, CopiesInDifferentFoldersRunSideBySide)
{
    SingleInstance a(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    SingleInstance b(QStringLiteral("/opt/b/tessora"), m_runtime.path());
    EXPECT_EQ(a.acquire(), SingleInstance::Outcome::First);
    EXPECT_EQ(b.acquire(), SingleInstance::Outcome::First);
    EXPECT_NE(a.lockFilePath(), b.lockFilePath());
}

TEST_F(SingleInstanceTest, TheLockGoesWithTheCopyThatHeldIt)
{
    {
        SingleInstance first(QStringLiteral("/opt/a/tessora"), m_runtime.path());
        ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    }
    // The lock file and a socket file stay behind, as after a crash; neither blocks the next start.
    SingleInstance next(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    EXPECT_EQ(next.acquire(), SingleInstance::Outcome::First);
    QSignalSpy fronted(&next, &SingleInstance::activationRequested);
    SingleInstance later(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(fronted.wait(5000));
}

TEST_F(SingleInstanceTest, AnUnusableRuntimeFolderIsReported)
{
    SingleInstance instance(QStringLiteral("/opt/a/tessora"), m_runtime.filePath(QStringLiteral("missing")));
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_FALSE(instance.errorString().isEmpty());
}

} // namespace
