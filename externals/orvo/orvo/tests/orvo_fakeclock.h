#pragma once
// A clock source whose readings the test sets.

#include "orvo/orvo_clocksource.h"

namespace orvo::test {

struct FakeClock
{
    static inline std::uint32_t tick = 0;
    static inline std::int64_t counter = 0;
    static inline std::int64_t frequency = 1000000000;
    static inline std::int64_t timeOfDayUs = 0;

    static const ClockSource& source()
    {
        static const ClockSource s{[] { return tick; }, [] { return counter; }, [] { return frequency; },
                                   [] { return timeOfDayUs; }};
        return s;
    }
    static void reset()
    {
        tick = 0;
        counter = 0;
        frequency = 1000000000;
        timeOfDayUs = 0;
    }
};

} // namespace orvo::test
