#pragma once
// The event handler that owns the TimerService's one toolkit timer.

#include <functional>

#include <wx/event.h>
#include <wx/timer.h>

namespace orvo {

class TimerServiceImpl : public wxEvtHandler
{
public:
    /// `handler` runs on every timer event.
    explicit TimerServiceImpl(std::function<void()> handler);
    ~TimerServiceImpl() override;

    wxTimer& timer()
    {
        return m_timer;
    }
    const wxTimer& timer() const
    {
        return m_timer;
    }

private:
    void onTimer(wxTimerEvent& event);

    wxTimer m_timer;
    std::function<void()> m_handler;
};

} // namespace orvo
