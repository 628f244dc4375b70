#include "orvo/orvo_criticalsection.h"

#include "orvo/platform/thread.h"

namespace orvo {

void CriticalSection::enter()
{
    m_section.lock();
    ++m_depth;
    m_owner.store(platform::currentThreadId(), std::memory_order_relaxed);
}

void CriticalSection::leave()
{
    if (m_depth-- == 1)
        m_owner.store(0, std::memory_order_relaxed);
    m_section.unlock();
}

bool CriticalSection::isHeldByCurrentThread() const
{
    return owner() == platform::currentThreadId();
}

} // namespace orvo
