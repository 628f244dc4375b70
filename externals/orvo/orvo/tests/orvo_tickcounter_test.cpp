#include "orvo/orvo_tickcounter.h"

#include "orvo_fakeclock.h"

#include <gtest/gtest.h>

namespace {

using orvo::test::FakeClock;

TEST(TickCounter, CarriesTheWrapOfTheSystemTickIntoTheHighPart)
{
    FakeClock::reset();
    FakeClock::tick = 0xFFFFFF00u;
    orvo::TickCounter counter(FakeClock::source());
    EXPECT_EQ(counter.startValue(), 0xFFFFFF00u);

    FakeClock::tick = 0x100;
    EXPECT_EQ(counter.read(), 0x100000100ull);
    EXPECT_EQ(counter.read() - counter.startValue(), 512u);

    FakeClock::tick = 0x180;
    EXPECT_EQ(counter.read(), 0x100000180ull);
}

TEST(TickCounter, SystemCounterNeverGoesBackwards)
{
    orvo::TickCounter counter;
    std::uint64_t previous = counter.read();
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = counter.read();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

} // namespace
