#pragma once
// The busy indicator: a small square panel that, while running, draws an arc whose ends chase
// each other round the circle (both ends run one eased cycle a second, 0.7 of a cycle apart,
// while the whole turns once in 2.2 s). It repaints on the shared fast animation timer only
// while it runs and is shown; until the application has been idle once it repaints at most
// every 250 ms. The phase is the process's millisecond clock, so paints keep no state.

#include <cstdint>

#include "orvo/orvo_gui_wx_canvas.h"
#include "orvo/orvo_gui_wx_panel.h"

class wxBitmap;
class wxIdleEvent;

namespace orvo::gui::wx {

class BitmapSurface;

class Throbber : public Panel
{
public:
    /// A position in a repeating cycle taken from the process's millisecond clock: the same for
    /// every caller at the same moment, so painting needs no state.
    class Phase
    {
    public:
        explicit Phase(double periodMs) : m_period(periodMs) {}
        /// In [0, 1); jumps back to 0 when the 32-bit clock wraps.
        double value() const;
        /// The same for a given clock reading.
        double valueAt(std::uint32_t milliseconds) const;
        double period() const
        {
            return m_period;
        }

    private:
        double m_period;
    };

    explicit Throbber(wxWindow* parent);
    ~Throbber() override;

    /// Connects to the animation tick while on (and shown); redraws once either way. Starting
    /// clears the finished state.
    void setRunning(bool on);
    bool running() const noexcept
    {
        return m_running;
    }
    /// Stops for good: the indicator shows its finished (empty) state. Once finished, nothing.
    void finish();
    bool finished() const noexcept
    {
        return m_finished;
    }
    /// Repaints the indicator and its parent at once, not at the next idle time.
    void redrawNow();
    /// Minimum, maximum and current size n x n.
    void setSize(int n);
    bool SetForegroundColour(const wxColour& colour) override;

    /// Always true: the throbber draws its own background.
    virtual bool ownsBackground() const;
    virtual void onTick();
    virtual void onIdle(wxIdleEvent& event);
    /// The tick at a clock reading; true when it redrew.
    bool tickAt(std::uint32_t nowMs);
    bool redrawsEveryTick() const noexcept
    {
        return m_redrawEveryTick;
    }

    /// The arc at the clock reading into the surface, centred in width x height.
    static void drawArc(BitmapSurface& surface, int width, int height, ColourRgba colour, std::uint32_t nowMs);
    /// A turning ring, opaque at its head and fading to nothing at its tail.
    static void drawRing(BitmapSurface& surface, int width, int height, ColourRgba colour, double phase);
    /// The arc's colour: the custom foreground, else the background half-way to its contrast.
    ColourRgba arcColour() const;

    const Phase& phase1() const
    {
        return m_phase1;
    }
    const Phase& phase2() const
    {
        return m_phase2;
    }
    /// Connected to the animation tick.
    bool animating() const;
    Canvas& canvas() noexcept
    {
        return m_canvas;
    }

private:
    void onShow(wxShowEvent& event);
    void updateAnimation();
    void paintBitmap(wxBitmap& bitmap);

    struct Animation;
    std::unique_ptr<Animation> m_animation;
    bool m_running = false;
    bool m_finished = false;
    Phase m_phase1{1000.0};
    Phase m_phase2{2200.0};
    std::uint32_t m_lastRedraw = 0;
    Canvas m_canvas;
    bool m_customForeground = false;
    bool m_redrawEveryTick = false;
};

} // namespace orvo::gui::wx
