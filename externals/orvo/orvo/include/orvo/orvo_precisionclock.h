#pragma once
// Microsecond clock of the local time of day, advanced by the performance counter; falls back
// to a Stopwatch when the counter is too coarse for microseconds.

#include <cstdint>

#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_stopwatch.h"

namespace orvo {

class PrecisionClock
{
public:
    explicit PrecisionClock(const ClockSource& source = ClockSource::system());

    /// Re-bases: takes the local time of day and a fresh counter reading as the new start.
    void restart();
    /// Reads the counter and returns the local time of day in microseconds; re-bases first when
    /// the counter went backwards.
    std::int64_t updateTimeOfDay();
    /// The counter in microseconds (the millisecond tick x 1000 with the fallback).
    std::int64_t readMicroseconds() const;

    /// Microseconds between the start and the last update.
    std::int64_t elapsedMicroseconds() const;
    double elapsedMilliseconds() const;

    std::int64_t value() const
    {
        return m_value;
    }
    std::int64_t dayUs() const
    {
        return m_dayUs;
    }
    bool usesFallback() const
    {
        return m_useFallback;
    }

private:
    const ClockSource* m_source;
    std::int64_t m_value = 0;
    std::int64_t m_dayUs = 0;
    std::int64_t m_previous = 0;
    std::int64_t m_current = 0;
    std::int64_t m_start = 0;
    std::int64_t m_frequency = 0;
    std::int64_t m_ticksPerUs = 0;
    bool m_useFallback = false;
    Stopwatch m_fallback;
};

} // namespace orvo
