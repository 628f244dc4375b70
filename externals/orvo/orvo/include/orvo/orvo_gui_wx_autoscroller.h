#pragma once
// Scrolls a grid while the pointer is held near or beyond the edges of its viewport during
// drag-selection: a band of 20 pixels inside each edge counts, and the further out the pointer
// is, the shorter the time between steps. Steps come from the shared animation timer.

#include <functional>

#include <wx/gdicmn.h>

#include "orvo/orvo_elapsedtimer.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class AbstractGrid;
class AnimTimer;

class AutoScroller : public GuardedObject
{
public:
    /// (screen point, orientation 4 or 8, direction -1 or +1)
    using StepCallback = std::function<void(const wxPoint&, int, int)>;

    AutoScroller();
    ~AutoScroller() override;
    AutoScroller(const AutoScroller&) = delete;
    AutoScroller& operator=(const AutoScroller&) = delete;

    void setStepCallback(StepCallback callback)
    {
        m_scrollStep = std::move(callback);
    }
    /// Starts or updates scrolling for the pointer at a screen point.
    void update(AbstractGrid* grid, const wxPoint& screenPoint);
    void stop();
    /// One animation tick: a step in each direction whose interval has passed.
    void tick();

    bool isRunning() const noexcept
    {
        return m_running;
    }
    int dx() const noexcept
    {
        return m_dx;
    }
    int dy() const noexcept
    {
        return m_dy;
    }
    double horizontalInterval() const noexcept
    {
        return m_horizontalInterval;
    }
    double verticalInterval() const noexcept
    {
        return m_verticalInterval;
    }
    int band() const noexcept
    {
        return m_band;
    }

private:
    void step(int orientation, int direction);

    GuardedPtr<GuardedObject> m_target;
    AbstractGrid* m_grid = nullptr;
    RefCountedGuardedPtr<AnimTimer> m_timer;
    SignalConnectionTemporary m_tick;
    bool m_running = false;
    ElapsedTimer m_horizontalClock;
    ElapsedTimer m_verticalClock;
    double m_horizontalInterval = 0.5;
    double m_verticalInterval = 0.5;
    int m_dx = 0;
    int m_dy = 0;
    wxPoint m_point;
    StepCallback m_scrollStep;
    int m_band = 20;
};

} // namespace orvo::gui::wx
