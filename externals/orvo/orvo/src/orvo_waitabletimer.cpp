#include "orvo/orvo_waitabletimer.h"

namespace orvo {

WaitableTimer::WaitableTimer()
{
    m_handle = platform::createWaitableTimer();
}

WaitableTimer::~WaitableTimer()
{
    platform::closeWaitableTimer(m_handle);
}

bool WaitableTimer::arm(std::int64_t delay)
{
    return platform::armWaitableTimer(m_handle, delay);
}

bool WaitableTimer::wait()
{
    return platform::waitWaitableTimer(m_handle);
}

} // namespace orvo
