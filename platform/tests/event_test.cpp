#include "orvo/platform/event.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using orvo::platform::Event;
using orvo::platform::waitForAny;

TEST(PlatformEvent, StaysSetUntilReset)
{
    Event e;
    EXPECT_FALSE(e.isSet());
    e.set();
    e.set();
    EXPECT_TRUE(e.isSet());
    EXPECT_TRUE(e.isSet()); // a look does not consume it
    e.reset();
    EXPECT_FALSE(e.isSet());
    e.reset(); // resetting an unsignalled event is harmless
    EXPECT_FALSE(e.isSet());
}

TEST(PlatformEvent, WaitGivesTheLowestSignalledIndex)
{
    Event a;
    Event b;
    const int fds[3] = {-1, a.fd(), b.fd()};
    EXPECT_EQ(-1, waitForAny(fds, 3, 0));
    b.set();
    EXPECT_EQ(2, waitForAny(fds, 3, 0));
    a.set();
    EXPECT_EQ(1, waitForAny(fds, 3, 0));
}

TEST(PlatformEvent, WaitWithoutLimitWakesWhenAnotherThreadSets)
{
    Event stop;
    Event unused;
    const int fds[2] = {unused.fd(), stop.fd()};
    std::thread setter([&] { stop.set(); });
    EXPECT_EQ(1, waitForAny(fds, 2));
    setter.join();
}

} // namespace
