#include "orvo/platform/clock.h"

#include <gtest/gtest.h>

namespace {

TEST(PlatformClock, CounterIsMonotonicAndSleepWaitsAtLeastTheTime)
{
    const auto f = orvo::platform::performanceFrequency();
    ASSERT_GT(f, 0);
    const auto a = orvo::platform::performanceCounter();
    orvo::platform::sleepMicroseconds(2000);
    const auto b = orvo::platform::performanceCounter();
    EXPECT_GE((b - a) * 1000000 / f, 2000);
}

} // namespace

namespace {

using namespace orvo::platform;

TEST(PlatformClock, WaitableTimerFiresAfterItsDelayAndCanBeReArmed)
{
    const TimerHandle timer = createWaitableTimer();
    ASSERT_NE(timer, InvalidTimerHandle);
    const auto f = performanceFrequency();
    for (const std::int64_t delay : {std::int64_t(20000), std::int64_t(0), std::int64_t(-5)}) {
        SCOPED_TRACE(delay);
        const auto a = performanceCounter();
        ASSERT_TRUE(armWaitableTimer(timer, delay));
        ASSERT_TRUE(waitWaitableTimer(timer));
        const auto b = performanceCounter();
        if (delay > 0) {
            EXPECT_GE((b - a) * 10000000 / f, delay);
        }
    }
    closeWaitableTimer(timer);
}

TEST(PlatformClock, WaitableTimerWithoutHandleFails)
{
    EXPECT_FALSE(armWaitableTimer(InvalidTimerHandle, 10000));
    EXPECT_FALSE(waitWaitableTimer(InvalidTimerHandle));
}

TEST(PlatformClock, LocalTimeOfDayIsWithinOneDay)
{
    const auto us = localTimeOfDayMicroseconds();
    EXPECT_GE(us, 0);
    EXPECT_LT(us, std::int64_t(86400) * 1000000);
}

} // namespace
