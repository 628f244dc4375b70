#include "orvo/orvo_gui_wx_throbber.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>

#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_bitmapsurfaceagg.h"
#include "orvo/orvo_signal.h"
#include "orvo/platform/clock.h"

namespace orvo::gui::wx {

struct Throbber::Animation
{
    RefCountedGuardedPtr<AnimTimer> timer;
    SignalConnection tick;
};

double Throbber::Phase::valueAt(std::uint32_t milliseconds) const
{
    double whole = 0.0;
    return std::modf(double(milliseconds) / m_period, &whole);
}

double Throbber::Phase::value() const
{
    return valueAt(platform::tickCountMs());
}

Throbber::Throbber(wxWindow* parent) : Panel(parent, wxBORDER_NONE)
{
    setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    setForeground(SmartColour(wxSYS_COLOUR_HIGHLIGHT));
    SetMinSize(wxSize(16, 16));
    Bind(wxEVT_SHOW, &Throbber::onShow, this);
    updateAnimation();
}

Throbber::~Throbber() = default;

bool Throbber::animating() const
{
    return m_animation != nullptr;
}

void Throbber::onShow(wxShowEvent& event)
{
    event.Skip();
    updateAnimation();
}

void Throbber::updateAnimation()
{
    // Ticks are taken only while something moves on screen.
    if (IsShown() && !m_animation) {
        m_animation = std::make_unique<Animation>();
        m_animation->timer = AnimTimer::acquireFast();
        if (m_animation->timer)
            m_animation->tick = m_animation->timer->connect([this] { Refresh(false); });
    } else if (!IsShown()) {
        m_animation.reset();
    }
}

void Throbber::drawRing(BitmapSurface& surface, int width, int height, ColourRgba colour, double phase)
{
    const double side = std::min(width, height);
    const double line = std::max(side * 0.1, 1.5);
    const double cx = width / 2.0;
    const double cy = height / 2.0;
    const double r = (side - line) / 2.0;
    if (r <= 0.0)
        return;
    agg::ellipse circle(cx, cy, r, r, 64);
    agg::conv_stroke<agg::ellipse> ring(circle);
    ring.width(line);
    agg::trans_affine toGradient = agg::trans_affine_translation(-cx, -cy);
    toGradient *= agg::trans_affine_rotation(2.0 * std::numbers::pi * phase);
    agg::span_interpolator_linear<> interpolator(toGradient);
    agg::gradient_conic shape;
    ColourRgba clear = colour;
    colour.alpha = 255;
    clear.alpha = 0;
    TwoColourRamp ramp(colour, clear);
    surface.fillGradient(ring, shape, ramp, 0.0, width / 2.0, interpolator);
}

void Throbber::onPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    wxBitmap bitmap(size.x, size.y, 32);
    {
        PixelLease lease(bitmap);
        BitmapSurface surface;
        if (surface.attach(lease, 0, 0, size.x, size.y)) {
            surface.clear(ToRgba(backgroundColour()));
            drawRing(surface, size.x, size.y, foreground().colour(), m_phase1.value());
        }
    }
    dc.DrawBitmap(bitmap, 0, 0, false);
}

} // namespace orvo::gui::wx
