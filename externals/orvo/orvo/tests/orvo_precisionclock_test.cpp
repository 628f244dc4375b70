#include "orvo/orvo_precisionclock.h"

#include "orvo/orvo_elapsedtimer.h"
#include "orvo_fakeclock.h"

#include <gtest/gtest.h>

namespace {

using orvo::test::FakeClock;

TEST(PrecisionClock, AdvancesTheTimeOfDayByTheCounterInMicroseconds)
{
    FakeClock::reset();
    FakeClock::frequency = 10000000; // 10 MHz: 10 ticks per microsecond
    FakeClock::counter = 1000;
    FakeClock::timeOfDayUs = 7000000;
    orvo::PrecisionClock clock(FakeClock::source());
    EXPECT_FALSE(clock.usesFallback());
    EXPECT_EQ(clock.value(), 7000000);

    FakeClock::counter = 1000 + 12345;
    EXPECT_EQ(clock.updateTimeOfDay(), 7001234);
    EXPECT_EQ(clock.elapsedMicroseconds(), 1234);
    EXPECT_DOUBLE_EQ(clock.elapsedMilliseconds(), 1.234);
}

TEST(PrecisionClock, RebasesWhenTheCounterGoesBackwards)
{
    FakeClock::reset();
    FakeClock::counter = 50000000; // 50 ms in ns
    FakeClock::timeOfDayUs = 9000000;
    orvo::PrecisionClock clock(FakeClock::source());
    FakeClock::counter = 60000000;
    EXPECT_EQ(clock.updateTimeOfDay(), 9010000);

    FakeClock::counter = 20000000;
    FakeClock::timeOfDayUs = 9010500;
    EXPECT_EQ(clock.updateTimeOfDay(), 9010500);
    EXPECT_EQ(clock.dayUs(), 9010500);
    EXPECT_EQ(clock.elapsedMicroseconds(), 0);
    FakeClock::counter = 23000000;
    EXPECT_EQ(clock.updateTimeOfDay(), 9013500);
}

TEST(PrecisionClock, FallsBackToTheMillisecondTickWithoutAUsableCounter)
{
    FakeClock::reset();
    FakeClock::frequency = 999999; // under 1 tick per microsecond
    FakeClock::tick = 200;
    FakeClock::timeOfDayUs = 4000000;
    orvo::PrecisionClock clock(FakeClock::source());
    EXPECT_TRUE(clock.usesFallback());
    EXPECT_EQ(clock.readMicroseconds(), 200000);
    EXPECT_EQ(clock.value(), 4000000);

    FakeClock::tick = 207;
    EXPECT_EQ(clock.updateTimeOfDay(), 4007000);
    EXPECT_EQ(clock.elapsedMicroseconds(), 7000);
    EXPECT_DOUBLE_EQ(clock.elapsedMilliseconds(), 7.0);
}

TEST(PrecisionClock, SystemClockIsMonotonic)
{
    orvo::PrecisionClock clock;
    EXPECT_FALSE(clock.usesFallback());
    std::int64_t previous = clock.readMicroseconds();
    for (int i = 0; i < 1000; ++i) {
        const std::int64_t now = clock.readMicroseconds();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(ElapsedTimer, MeasuresSecondsAcrossTheWrapOfTheTick)
{
    FakeClock::reset();
    FakeClock::tick = 0xFFFFFF00u;
    orvo::ElapsedTimer timer(FakeClock::source());
    FakeClock::tick = 0x0000012Cu;
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 0.556);
    timer.restart();
    EXPECT_DOUBLE_EQ(timer.elapsedSeconds(), 0.0);
}

} // namespace
