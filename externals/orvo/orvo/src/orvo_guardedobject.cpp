#include "orvo/orvo_guardedobject.h"

namespace orvo {

const char* EBadGuardedPtr::what() const noexcept
{
    return "EBadGuardedPtr";
}

namespace detail {

void addGuardRef(GuardWord* g)
{
    std::uint32_t v = g->load(std::memory_order_relaxed);
    do
    {
        if ((v & kGuardCountMask) == kGuardCountMask)
            throw EBadGuardedPtr();
    } while (!g->compare_exchange_weak(v, v + 1, std::memory_order_acq_rel, std::memory_order_relaxed));
}

void releaseGuard(GuardWord* g) noexcept
{
    if (g->fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete g;
}

} // namespace detail

GuardWord* GuardedObject::guard() const
{
    GuardWord* g = m_guard.load(std::memory_order_acquire);
    if (g != nullptr)
        return g;
    auto* fresh = new GuardWord(detail::kGuardAlive);
    if (m_guard.compare_exchange_strong(g, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
        return fresh;
    delete fresh;
    return g;
}

GuardedObject::~GuardedObject()
{
    GuardWord* g = m_guard.load(std::memory_order_acquire);
    if (g == nullptr)
        return;
    std::uint32_t v = g->load(std::memory_order_relaxed);
    while (!g->compare_exchange_weak(v, v & detail::kGuardCountMask, std::memory_order_acq_rel,
                                     std::memory_order_relaxed))
    {
    }
    if ((v & detail::kGuardCountMask) == 0)
        delete g;
}

void RefCountedGuardedObject::release() noexcept
{
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

} // namespace orvo
