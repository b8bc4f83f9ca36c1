/*
 * Tests starting programs. runProcessAndWait runs a program to its end and gives its exit code,
 * disabling a window meanwhile while events still run. startProcessDetached starts a program on
 * its own and gives its pid, which endProcess can end. Both pass arguments straight to the program
 * and start it with no signals blocked.
 */
#include "platform/os/Process.h"
#include "platform/os/ProcessList.h"
#include "support/Assertions.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

#include <pthread.h>

using namespace platform::os;

namespace {

// True when the pid appears in the listing this call takes.
bool isListed(qint64 pid)
{
    for (const RunningProcess& p : listProcesses()) {
        if (p.pid == pid)
            return true;
    }
    return false;
}

} // namespace

TEST(Process, ArgumentsReachTheProgramVerbatimWithoutAShell)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    QFile(source).open(QIODevice::WriteOnly);
    // Shell syntax in an argument is just part of a file name.
    const QString target = dir.filePath(QStringLiteral("b $(touch x); `y` *.txt | z"));
    const Result<int> copied = runProcessAndWait(QStringLiteral("/bin/cp"), {source, target});
    ASSERT_OK(copied);
    EXPECT_EQ(copied.value(), 0);
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("x"))));
}

TEST(Process, ReportsExitCodeAndFailures)
{
    const Result<int> three = runProcessAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")});
    ASSERT_TRUE(three.ok());
    EXPECT_EQ(three.value(), 3);

    EXPECT_FALSE(runProcessAndWait(QStringLiteral("/nonexistent/program"), {}).ok());
    EXPECT_FALSE(startProcessDetached(QStringLiteral("/nonexistent/program"), {}).ok());

    // A program ended by a signal has no exit code, so the result is a failure rather than a
    // number.
    const Result<int> killed = runProcessAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("kill -9 $$")});
    EXPECT_FALSE(killed.ok());
}

TEST(Process, WindowIsDisabledButKeepsProcessingEventsWhileWaiting)
{
    QWidget window;
    window.show();
    int ticks = 0;
    bool enabledDuringWait = true;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        enabledDuringWait = enabledDuringWait && window.isEnabled();
    });
    timer.start(20);

    // 0.3 seconds with a 20 ms timer leaves room for several ticks, and they come only if events
    // are processed during the wait.
    const Result<int> slept = runProcessAndWait(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, &window);
    ASSERT_TRUE(slept.ok());
    EXPECT_GT(ticks, 2);
    EXPECT_FALSE(enabledDuringWait);
    // The window is enabled again once the program has ended.
    EXPECT_TRUE(window.isEnabled());
}

TEST(Process, DetachedProgramRunsOnItsOwnAndCanBeEnded)
{
    QTemporaryDir dir;
    const Result<qint64> pid = startProcessDetached(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, dir.path());
    ASSERT_OK(pid);
    ASSERT_TRUE(isListed(pid.value()));
    EXPECT_TRUE(endProcess(pid.value()));
    // Polls up to 200 times at 25 ms, five seconds in all, until the ended process leaves the
    // listing.
    for (int i = 0; i < 200 && isListed(pid.value()); ++i)
        QThread::msleep(25);
    EXPECT_FALSE(isListed(pid.value()));
    // pid 0 is refused.
    EXPECT_FALSE(endProcess(0));
}

TEST(Process, AStartedProgramGetsTheSignalsTheStartingThreadHolds)
{
    // A program that takes the end of the session on a thread of its own holds the signals in
    // every other thread; what it starts must still end with the session.
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGTERM);
    sigaddset(&held, SIGHUP);
    sigset_t before;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &held, &before), 0);

    QTemporaryDir dir;
    const QString script = QStringLiteral("grep '^SigBlk:' /proc/self/status > \"$0\"");
    const QString waited = dir.filePath(QStringLiteral("waited.txt"));
    // sh -c gives the argument after the script as $0, so each child writes its own SigBlk line to
    // the file it was given.
    const Result<int> ran = runProcessAndWait(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, waited});
    const QString detached = dir.filePath(QStringLiteral("detached.txt"));
    const Result<qint64> started = startProcessDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script, detached});
    // The mask is restored before any ASSERT can leave the test, so the held signals do not stay
    // blocked in this thread.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_OK(ran);
    ASSERT_OK(started);
    // The detached child runs on its own, so its file is awaited for up to five seconds.
    for (int i = 0; i < 200 && QFileInfo(detached).size() == 0; ++i)
        QThread::msleep(25);

    for (const QString& path : {waited, detached}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        // All zeros means the child blocks no signal, although the starting thread held SIGTERM
        // and SIGHUP.
        EXPECT_EQ(f.readAll().simplified(), "SigBlk: 0000000000000000") << path.toStdString();
    }
}
