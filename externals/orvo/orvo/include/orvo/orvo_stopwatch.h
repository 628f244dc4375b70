#pragma once
// Millisecond clock of the local time of day, advanced by the 32-bit system tick.

#include <cstdint>

#include "orvo/orvo_clocksource.h"

namespace orvo {

class Stopwatch
{
public:
    /// Restarts the stopwatch.
    explicit Stopwatch(const ClockSource& source = ClockSource::system());

    /// Takes the local time of day and the current tick as the start, then samples.
    void restart();
    /// Milliseconds since local midnight at the last restart plus the ticks since; restarts
    /// first when the tick has wrapped.
    std::uint32_t sample();
    /// Samples, then returns the milliseconds since the start.
    std::uint32_t elapsed();

    /// Milliseconds between the start and the last sample.
    std::uint32_t elapsedMs() const
    {
        return m_current - m_start;
    }
    std::uint32_t value() const
    {
        return m_value;
    }
    std::uint32_t dayMs() const
    {
        return m_dayMs;
    }
    std::uint32_t startTick() const
    {
        return m_start;
    }
    std::uint32_t lastTick() const
    {
        return m_last;
    }

private:
    const ClockSource* m_source;
    std::uint32_t m_value = 0;
    std::uint32_t m_dayMs = 0;
    std::uint32_t m_last = 0;
    std::uint32_t m_current = 0;
    std::uint32_t m_start = 0;
};

} // namespace orvo
