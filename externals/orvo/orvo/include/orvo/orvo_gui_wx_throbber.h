#pragma once
// The busy indicator: a small panel that draws a turning ring, opaque at its head and fading
// to nothing at its tail, and repaints on the shared fast animation timer while it is shown.

#include <cstdint>

#include "orvo/orvo_gui_wx_panel.h"

class wxBitmap;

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

    void onPaint(wxPaintEvent& event) override;
    /// Draws the ring at the given phase into the surface, centred in width x height.
    static void drawRing(BitmapSurface& surface, int width, int height, ColourRgba colour, double phase);

    const Phase& phase1() const
    {
        return m_phase1;
    }
    const Phase& phase2() const
    {
        return m_phase2;
    }
    bool animating() const;

private:
    void onShow(wxShowEvent& event);
    void updateAnimation();

    Phase m_phase1{1000.0};
    Phase m_phase2{2200.0};
    struct Animation;
    std::unique_ptr<Animation> m_animation;
};

} // namespace orvo::gui::wx
