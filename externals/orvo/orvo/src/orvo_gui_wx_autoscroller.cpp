#include "orvo/orvo_gui_wx_autoscroller.h"

#include "orvo/orvo_gridgeometry.h"
#include "orvo/orvo_gui_wx_abstractgrid.h"
#include "orvo/orvo_gui_wx_animtimer.h"

namespace orvo::gui::wx {

AutoScroller::AutoScroller() = default;

AutoScroller::~AutoScroller()
{
    stop();
}

void AutoScroller::update(AbstractGrid* grid, const wxPoint& screenPoint)
{
    m_grid = grid;
    m_target = grid;
    m_point = screenPoint;
    if (!grid)
        return;
    wxWindow* viewport = grid->viewport();
    const wxSize size = viewport->GetClientSize();
    const wxPoint origin = viewport->ClientToScreen(wxPoint(0, 0));
    int vertical = 0;
    int horizontal = 0;
    m_dy = gui::autoScrollDirection(screenPoint.y, origin.y, size.y, m_band, vertical);
    m_dx = gui::autoScrollDirection(screenPoint.x, origin.x, size.x, m_band, horizontal);
    m_verticalInterval = gui::autoScrollInterval(vertical);
    m_horizontalInterval = gui::autoScrollInterval(horizontal);
    if (m_running)
        return;
    m_running = true;
    m_timer = AnimTimer::acquire();
    if (AnimTimer* timer = m_timer.get())
        m_tick = timer->tick.connect(this, &AutoScroller::tick);
    m_verticalClock.restart();
    m_horizontalClock.restart();
    if (m_scrollStep) {
        GuardedPtr<AutoScroller> self(this);
        if (m_dy != 0)
            m_scrollStep(m_point, wxVERTICAL, m_dy);
        if (self && m_running && m_dx != 0)
            m_scrollStep(m_point, wxHORIZONTAL, m_dx);
    }
}

void AutoScroller::stop()
{
    m_grid = nullptr;
    m_target = nullptr;
    m_dx = 0;
    m_dy = 0;
    m_running = false;
    if (AnimTimer* timer = m_timer.get())
        timer->tick.disconnect(this);
    m_timer = RefCountedGuardedPtr<AnimTimer>();
}

void AutoScroller::step(int orientation, int direction)
{
    if (m_scrollStep) {
        if (direction != 0)
            m_scrollStep(m_point, orientation, direction);
        return;
    }
    // Without a step callback only the vertical direction scrolls, by whole lines.
    if (orientation != wxVERTICAL || direction == 0 || !m_target.isAlive() || !m_grid)
        return;
    const wxPoint start = m_grid->viewStart();
    m_grid->Scroll(-1, std::max(0, start.y + direction));
}

void AutoScroller::tick()
{
    if (!m_running || !m_target.isAlive())
        return;
    GuardedPtr<AutoScroller> self(this);
    if (m_verticalClock.elapsedSeconds() > m_verticalInterval) {
        m_verticalClock.restart();
        step(wxVERTICAL, m_dy);
        if (!self || !m_running)
            return;
    }
    if (m_scrollStep && m_horizontalClock.elapsedSeconds() > m_horizontalInterval) {
        m_horizontalClock.restart();
        step(wxHORIZONTAL, m_dx);
    }
}

} // namespace orvo::gui::wx
