#pragma once
// A rotary knob: dragging the mouse vertically turns it (256 pixels for the whole range, ten
// times finer with Ctrl), the pointer stays where the drag began. It holds a position in
// [0, 1] mapped linearly onto its value and paints through a cached canvas with an exchangeable
// renderer.

#include <wx/control.h>

#include <utility>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_buddyable.h"
#include "orvo/orvo_gui_wx_canvas.h"
#include "orvo/orvo_rcobject.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {
class Knob;
}

namespace orvo::gui::gfx {

class KnobRenderer : public RCObject
{
public:
    ~KnobRenderer() override;
    virtual void attach(wx::Canvas& canvas, wx::Knob* knob) = 0;
    virtual void update(wxWindow* window) = 0;
};

/// An anti-aliased arc gauge: a grey track over 300 degrees, a red value arc and a pointer.
class SimpleKnobRenderer : public KnobRenderer
{
public:
    struct Rgba
    {
        double r, g, b, a;
    };
    void attach(wx::Canvas& canvas, wx::Knob* knob) override;
    void update(wxWindow* window) override;
    /// Draws the knob into a device context of the given size.
    void draw(wxDC& dc, const wxSize& size);
    const Rgba& colour(int index) const
    {
        return m_colours[index];
    }

private:
    Rgba m_colours[4] = {{0, 0, 0, 1}, {0, 0, 0, 1}, {0.3, 0.3, 0.3, 1}, {1.0, 0.2, 0.2, 1}};
    wx::Knob* m_knob = nullptr;
};

/// The angle of the knob at a position, in degrees from straight down, clockwise on screen.
double KnobAngle(double position);

} // namespace orvo::gui::gfx

namespace orvo::gui::wx {

class Knob : public wxControl, public GuardedObject, public Buddyable
{
public:
    explicit Knob(wxWindow* parent, gfx::KnobRenderer* renderer = nullptr);
    ~Knob() override;

    Signal<double> valueChanged;
    Signal<> pressStarted;
    Signal<> pressEnded;
    Signal<int> doubleClicked;

    void setRange(double minimum, double maximum);
    /// Ignored when 0.
    void setScale(double scale)
    {
        if (scale != 0)
            m_scale = scale;
    }
    void setOffset(double offset)
    {
        m_offset = offset;
    }
    double scale() const
    {
        return m_scale;
    }
    double offset() const
    {
        return m_offset;
    }
    double position() const
    {
        return m_position;
    }
    void setPosition(double position);
    double value() const
    {
        return m_offset + m_position * m_scale;
    }
    void setValue(double value);
    void step(int steps);
    void setBand(double low, double high);
    /// The band in position units, the smaller first; (0, 0) without a band.
    std::pair<double, double> bandPosition() const;
    bool isPressed() const
    {
        return m_pressed;
    }
    bool isHovered() const
    {
        return m_hovered;
    }
    /// While above 0 the knob emits no valueChanged.
    int notificationHold = 0;
    Canvas& canvas()
    {
        return m_canvas;
    }
    gfx::KnobRenderer* renderer() const
    {
        return m_renderer.get();
    }
    /// The parent's background under the client area (used by renderers).
    void paintBackground(wxDC& dc, const wxSize& size);

    double buddyValue() const override;
    void setBuddyValue(double value) override;
    BuddyRange buddyRange() const override;

private:
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void release();

    Canvas m_canvas;
    RCPtr<gfx::KnobRenderer> m_renderer;
    double m_position = 0;
    double m_stepSize = 1.0 / 256;
    int m_dragScale = 256;
    bool m_pressed = false;
    bool m_hovered = false;
    bool m_fine = false;
    wxPoint m_pressPoint;
    double m_bandLow = 0;
    double m_bandHigh = 0;
    double m_offset = 0;
    double m_scale = 1.0;
};

} // namespace orvo::gui::wx
