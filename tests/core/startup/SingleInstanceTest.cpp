#include "core/startup/SingleInstance.h"

#include <QEventLoop>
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

class SingleInstanceTest : public ::testing::Test
{
protected:
    QTemporaryDir m_runtime;
};

TEST_F(SingleInstanceTest, SecondCopyOfTheSameProgramAsksTheFirstToComeToTheFront)
{
    SingleInstance first(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    ASSERT_EQ(first.acquire(), SingleInstance::Outcome::First);
    SingleInstance second(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    EXPECT_EQ(second.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(waitForActivation(first));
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
    SingleInstance later(QStringLiteral("/opt/a/tessora"), m_runtime.path());
    EXPECT_EQ(later.acquire(), SingleInstance::Outcome::AnotherRunning);
    EXPECT_TRUE(waitForActivation(next));
}

TEST_F(SingleInstanceTest, AnUnusableRuntimeFolderIsReported)
{
    SingleInstance instance(QStringLiteral("/opt/a/tessora"), m_runtime.filePath(QStringLiteral("missing")));
    EXPECT_EQ(instance.acquire(), SingleInstance::Outcome::Failed);
    EXPECT_FALSE(instance.errorString().isEmpty());
}

} // namespace
