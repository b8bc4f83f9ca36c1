#include "platform/os/Clock.h"

#include <gtest/gtest.h>

using platform::os::Clock;

// A test's fixed time is what every rule reads, it moves only when told, and the machine's clock
// comes back when the test lets go.
TEST(Clock, AFixedClockIsReadUntilItsScopeEnds)
{
    const QDateTime noon(QDate(2023, 3, 15), QTime(12, 0));
    {
        Clock::Fixed fixed(noon);
        EXPECT_EQ(Clock::now(), noon);
        EXPECT_EQ(Clock::today(), QDate(2023, 3, 15));
        fixed.advance(12 * 3600 * 1000);
        EXPECT_EQ(Clock::now(), noon.addSecs(12 * 3600));
        EXPECT_EQ(Clock::today(), QDate(2023, 3, 16));
    }
    EXPECT_GT(Clock::now().date().year(), 2024);
}
