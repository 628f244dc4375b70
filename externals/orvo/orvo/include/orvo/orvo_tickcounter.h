#pragma once
// 64-bit millisecond counter over the 32-bit system tick. Read at least once every 49.7 days
// to stay exact.

#include <cstdint>

#include "orvo/orvo_clocksource.h"

namespace orvo {

class TickCounter
{
public:
    /// Starts the counter.
    explicit TickCounter(const ClockSource& source = ClockSource::system());

    /// total = 0, read, start = total.
    void start();
    /// Adds the ticks since the last reading to total (carrying over a 32-bit wrap); returns total.
    std::uint64_t read();

    std::uint64_t total() const
    {
        return m_total;
    }
    std::uint64_t startValue() const
    {
        return m_start;
    }

private:
    const ClockSource* m_source;
    std::uint64_t m_total = 0;
    std::uint64_t m_start = 0;
};

} // namespace orvo
