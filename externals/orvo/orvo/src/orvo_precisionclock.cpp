#include "orvo/orvo_precisionclock.h"

namespace orvo {

// The counter is read without pinning the thread to one processor: CLOCK_MONOTONIC is
// consistent across processors, which is what the pinning bought on the original platform.
PrecisionClock::PrecisionClock(const ClockSource& source) : m_source(&source), m_fallback(source)
{
    m_fallback.sample();
    m_frequency = m_source->frequency();
    m_ticksPerUs = m_frequency / 1000000;
    m_useFallback = m_ticksPerUs <= 0;
    if (m_useFallback) {
        m_fallback.restart();
    } else {
        restart();
        updateTimeOfDay();
    }
    updateTimeOfDay();
}

void PrecisionClock::restart()
{
    if (m_useFallback) {
        m_fallback.restart();
        m_dayUs = std::int64_t(m_fallback.dayMs()) * 1000;
        m_value = std::int64_t(m_fallback.value()) * 1000;
        return;
    }
    m_dayUs = m_source->timeOfDayUs();
    m_start = m_previous = readMicroseconds();
}

std::int64_t PrecisionClock::readMicroseconds() const
{
    if (m_useFallback)
        return std::int64_t(m_source->tickMs()) * 1000;
    return m_source->counter() / m_ticksPerUs;
}

std::int64_t PrecisionClock::updateTimeOfDay()
{
    if (m_useFallback) {
        m_value = std::int64_t(m_fallback.sample()) * 1000;
        return m_value;
    }
    m_current = readMicroseconds();
    if (m_current < m_previous) {
        restart();
        m_current = readMicroseconds();
    }
    m_value = m_dayUs + (m_current - m_start);
    m_previous = m_current;
    return m_value;
}

std::int64_t PrecisionClock::elapsedMicroseconds() const
{
    if (m_useFallback)
        return std::int64_t(m_fallback.elapsedMs()) * 1000;
    return m_current - m_start;
}

double PrecisionClock::elapsedMilliseconds() const
{
    if (m_useFallback)
        return double(m_fallback.elapsedMs());
    return double(elapsedMicroseconds()) / 1000.0;
}

} // namespace orvo
