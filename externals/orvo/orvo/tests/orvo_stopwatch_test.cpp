#include "orvo/orvo_stopwatch.h"

#include "orvo_fakeclock.h"

#include <gtest/gtest.h>

namespace {

using orvo::test::FakeClock;

TEST(Stopwatch, AdvancesTheTimeOfDayByTheTicks)
{
    FakeClock::reset();
    FakeClock::tick = 5000;
    FakeClock::timeOfDayUs = 3600000000ll + 250; // 01:00:00.000250
    orvo::Stopwatch sw(FakeClock::source());
    EXPECT_EQ(sw.value(), 3600000u);

    FakeClock::tick = 5040;
    FakeClock::timeOfDayUs = 999; // ignored until the next restart
    EXPECT_EQ(sw.sample(), 3600040u);
    EXPECT_EQ(sw.elapsedMs(), 40u);
    FakeClock::tick = 5100;
    EXPECT_EQ(sw.elapsed(), 100u);
}

TEST(Stopwatch, RestartsWithTheNewTimeOfDayWhenTheTickWraps)
{
    FakeClock::reset();
    FakeClock::tick = 0xFFFFFFF0u;
    FakeClock::timeOfDayUs = 1000000;
    orvo::Stopwatch sw(FakeClock::source());
    EXPECT_EQ(sw.value(), 1000u);

    FakeClock::tick = 5;
    FakeClock::timeOfDayUs = 2000000;
    EXPECT_EQ(sw.sample(), 2000u);
    EXPECT_EQ(sw.startTick(), 5u);
    EXPECT_EQ(sw.elapsedMs(), 0u);
}

} // namespace
