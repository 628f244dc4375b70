#include "orvo/orvo_stopwatch.h"

namespace orvo {

Stopwatch::Stopwatch(const ClockSource& source) : m_source(&source)
{
    restart();
}

void Stopwatch::restart()
{
    m_dayMs = std::uint32_t(m_source->timeOfDayUs() / 1000);
    m_start = m_last = m_source->tickMs();
    sample();
}

std::uint32_t Stopwatch::sample()
{
    std::uint32_t t = m_current = m_source->tickMs();
    if (t < m_last) {
        restart();
        t = m_current = m_source->tickMs();
    }
    m_value = m_dayMs + (t - m_start);
    m_last = t;
    return m_value;
}

std::uint32_t Stopwatch::elapsed()
{
    sample();
    return elapsedMs();
}

} // namespace orvo
