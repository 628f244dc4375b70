#pragma once
// Elapsed time in seconds with millisecond resolution.

#include <cstdint>

#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_stopwatch.h"

namespace orvo {

class ElapsedTimer
{
public:
    /// Restarts the timer.
    explicit ElapsedTimer(const ClockSource& source = ClockSource::system());

    void restart();
    double elapsedSeconds() const;

    const Stopwatch& stopwatch() const
    {
        return m_stopwatch;
    }

private:
    const ClockSource* m_source;
    std::uint64_t m_startUs = 0;
    Stopwatch m_stopwatch;
};

} // namespace orvo
