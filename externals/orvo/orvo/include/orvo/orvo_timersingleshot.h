#pragma once
// A single-shot timer of the TimerService: its signal is emitted once, on the GUI thread, when due.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"

namespace orvo {

class TimerSingleShot : public RefCountedGuardedObject
{
public:
    /// `due` is a moment on the service's tick counter, in milliseconds.
    explicit TimerSingleShot(std::uint64_t due) : m_due(due) {}

    /// Connect here; disconnecting (or the receiver dying) before the due time cancels.
    const Signal<>& fired() const
    {
        return m_fired;
    }
    std::uint64_t due() const
    {
        return m_due;
    }

private:
    Signal<> m_fired;
    std::uint64_t m_due;
};

} // namespace orvo
