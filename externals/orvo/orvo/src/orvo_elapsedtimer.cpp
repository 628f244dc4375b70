#include "orvo/orvo_elapsedtimer.h"

namespace orvo {

ElapsedTimer::ElapsedTimer(const ClockSource& source) : m_source(&source), m_stopwatch(source)
{
    restart();
}

void ElapsedTimer::restart()
{
    m_stopwatch.restart();
    m_stopwatch.sample();
    m_startUs = std::uint64_t(m_source->tickMs()) * 1000;
}

double ElapsedTimer::elapsedSeconds() const
{
    // Difference of the 32-bit ticks, so that a wrap of the tick between restart and now still
    // gives the true interval.
    const std::uint32_t ticks = m_source->tickMs() - std::uint32_t(m_startUs / 1000);
    return double(ticks) * 1000.0 / 1000000.0;
}

} // namespace orvo
