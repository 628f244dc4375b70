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
