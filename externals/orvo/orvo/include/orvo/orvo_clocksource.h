#pragma once
// The time sources the clocks read. The clocks take one so that tests can drive wraps and
// backward counters; everything else uses system().

#include <cstdint>

namespace orvo {

struct ClockSource
{
    std::uint32_t (*tickMs)();          ///< 32-bit millisecond tick (timeGetTime), wraps
    std::int64_t (*counter)();          ///< performance counter
    std::int64_t (*frequency)();        ///< performance counter ticks per second
    std::int64_t (*timeOfDayUs)();      ///< local time of day in microseconds

    static const ClockSource& system();
};

} // namespace orvo
