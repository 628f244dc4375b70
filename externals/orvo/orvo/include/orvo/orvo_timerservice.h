#pragma once
// Process-wide service of single-shot timers, used on the GUI thread only: one toolkit timer,
// always armed for the earliest pending due time, drives any number of TimerSingleShot.

#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_clocksource.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_tickcounter.h"
#include "orvo/orvo_timersingleshot.h"

namespace orvo {

class TimerServiceImpl;

class TimerService
{
public:
    /// The process-wide service, created on first use; needs the toolkit's application object.
    static TimerService& instance();

    /// A service of its own on the given clock (the process-wide one uses the system clock).
    explicit TimerService(const ClockSource& source = ClockSource::system());
    ~TimerService();
    TimerService(const TimerService&) = delete;
    TimerService& operator=(const TimerService&) = delete;

    /// A timer due `delay` milliseconds from now.
    RefCountedGuardedPtr<TimerSingleShot> scheduleIn(std::uint32_t delay);
    /// A timer due at a moment of this service's clock.
    RefCountedGuardedPtr<TimerSingleShot> schedule(std::uint64_t due);

    /// Timers that have not fired yet.
    std::size_t pendingCount() const
    {
        return m_timers.size();
    }
    bool isArmed() const;
    /// The due time the toolkit timer is armed for.
    std::uint64_t nextDue() const
    {
        return m_nextDue;
    }
    TickCounter& clock()
    {
        return m_clock;
    }
    TimerServiceImpl& impl()
    {
        return *m_impl;
    }

private:
    void arm(std::uint64_t due, std::uint64_t now);
    void expire();

    std::unique_ptr<TimerServiceImpl> m_impl;
    std::vector<RefCountedGuardedPtr<TimerSingleShot>> m_timers;
    std::uint64_t m_nextDue = 0;
    TickCounter m_clock;
};

} // namespace orvo
