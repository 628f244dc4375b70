#include "orvo/orvo_timerserviceimpl.h"

namespace orvo {

TimerServiceImpl::TimerServiceImpl(std::function<void()> handler) : m_timer(this, 0), m_handler(std::move(handler))
{
    Bind(wxEVT_TIMER, &TimerServiceImpl::onTimer, this);
}

TimerServiceImpl::~TimerServiceImpl()
{
    m_timer.Stop();
}

void TimerServiceImpl::onTimer(wxTimerEvent&)
{
    if (m_handler)
        m_handler();
}

} // namespace orvo
