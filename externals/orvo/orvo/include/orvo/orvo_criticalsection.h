#pragma once
// Recursive lock that knows its owning thread and nesting depth, so callers can ask whether the
// calling thread already holds it.

#include <atomic>
#include <cstdint>
#include <mutex>

namespace orvo {

class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();

    /// Thread id of the holder, 0 when free.
    std::uint32_t owner() const
    {
        return m_owner.load(std::memory_order_relaxed);
    }
    /// Nesting depth; meaningful only to the holder.
    std::uint32_t depth() const
    {
        return m_depth;
    }
    bool isHeldByCurrentThread() const;

    /// Enters on construction, leaves on destruction.
    class Scope
    {
    public:
        explicit Scope(CriticalSection& section) : m_section(section)
        {
            m_section.enter();
        }
        ~Scope()
        {
            m_section.leave();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        CriticalSection& m_section;
    };

private:
    std::recursive_mutex m_section;
    std::atomic<std::uint32_t> m_owner{0};
    std::uint32_t m_depth = 0;
};

} // namespace orvo
