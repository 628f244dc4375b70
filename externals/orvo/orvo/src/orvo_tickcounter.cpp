#include "orvo/orvo_tickcounter.h"

namespace orvo {

TickCounter::TickCounter(const ClockSource& source) : m_source(&source)
{
    start();
}

void TickCounter::start()
{
    m_total = 0;
    read();
    m_start = m_total;
}

std::uint64_t TickCounter::read()
{
    const std::uint32_t t = m_source->tickMs();
    m_total += std::uint32_t(t - std::uint32_t(m_total));
    return m_total;
}

} // namespace orvo
