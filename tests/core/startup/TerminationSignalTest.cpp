#include "core/startup/TerminationSignal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include <pthread.h>
#include <unistd.h>

using core::TerminationSignal;

namespace {

sigset_t maskOfANewThread()
{
    sigset_t mask;
    sigemptyset(&mask);
    std::thread([&mask] { pthread_sigmask(SIG_BLOCK, nullptr, &mask); }).join();
    return mask;
}

} // namespace

TEST(TerminationSignalTest, TheSessionsEndIsHeldInEveryThreadAndReportedAlsoWhenItCameBeforeAnyoneListened)
{
    TerminationSignal::holdSignals();
    // Threads started later (the database engine's among them) never get the signals.
    const sigset_t mask = maskOfANewThread();
    for (const int s : {SIGTERM, SIGHUP, SIGINT})
        EXPECT_TRUE(sigismember(&mask, s)) << s;

    // Without the taking thread the default action would end the test here.
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QDeadlineTimer deadline(10000);
    while (!TerminationSignal::wasRequested() && !deadline.hasExpired())
        std::this_thread::yield();
    ASSERT_TRUE(TerminationSignal::wasRequested());

    // The window's side hears it as soon as it listens.
    TerminationSignal termination;
    int heard = 0;
    QObject::connect(&termination, &TerminationSignal::requested, [&heard] { ++heard; });
    while (heard == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    EXPECT_EQ(heard, 1);
}
