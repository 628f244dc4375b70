#pragma once
// High-resolution one-shot timer a worker thread sleeps on (the communication engines wait
// 1 ms this way when a service pass found nothing to do).

#include <cstdint>

#include "orvo/platform/clock.h"

namespace orvo {

class WaitableTimer
{
public:
    WaitableTimer();
    ~WaitableTimer();
    WaitableTimer(const WaitableTimer&) = delete;
    WaitableTimer& operator=(const WaitableTimer&) = delete;

    /// Arms the timer once, `delay` units of 100 ns from now; false when the system refused.
    bool arm(std::int64_t delay);
    /// Waits without time limit for the armed timer; true when it fired.
    bool wait();

    bool isValid() const
    {
        return m_handle != platform::InvalidTimerHandle;
    }

private:
    platform::TimerHandle m_handle = platform::InvalidTimerHandle;
};

} // namespace orvo
