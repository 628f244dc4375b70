#include "orvo/orvo_gui_wx_throbber.h"

#include <wx/bitmap.h>
#include <wx/dcclient.h>

#include <agg_arc.h>
#include <agg_conv_stroke.h>
#include <agg_ellipse.h>
#include <agg_span_interpolator_linear.h>
#include <agg_trans_affine.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "orvo/orvo_gui_wx_animtimer.h"
#include "orvo/orvo_gui_wx_bitmapsurfaceagg.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"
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

Throbber::Throbber(wxWindow* parent) : Panel(parent, 0L)
{
    setBackground(SmartColour(wxSYS_COLOUR_BTNFACE));
    setSize(16 * WindowScalePercent(this) / 100);
    m_canvas.attachBitmap(this, [this](wxBitmap& bitmap) { paintBitmap(bitmap); });
    SetExtraStyle(GetExtraStyle() | wxWS_EX_PROCESS_IDLE);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) { onIdle(e); });
    Bind(wxEVT_SHOW, &Throbber::onShow, this);
    m_lastRedraw = platform::tickCountMs();
}

Throbber::~Throbber()
{
    m_animation.reset();
    m_canvas.detach();
}

bool Throbber::animating() const
{
    return m_animation != nullptr;
}

bool Throbber::ownsBackground() const
{
    return true;
}

void Throbber::setRunning(bool on)
{
    if (on == m_running)
        return;
    m_running = on;
    if (on)
        m_finished = false;
    updateAnimation();
    redrawNow();
}

void Throbber::finish()
{
    if (m_finished)
        return;
    m_running = false;
    m_finished = true;
    updateAnimation();
    redrawNow();
}

void Throbber::redrawNow()
{
    m_canvas.invalidate();
    Refresh(true);
    // Also while the GUI thread is too busy to reach its ordinary painting.
    if (wxWindow* parent = GetParent())
        parent->Update();
}

void Throbber::setSize(int n)
{
    const wxSize size(n, n);
    SetMinSize(size);
    SetMaxSize(size);
    SetSize(size);
}

bool Throbber::SetForegroundColour(const wxColour& colour)
{
    m_customForeground = true;
    const bool result = Panel::SetForegroundColour(colour);
    m_canvas.invalidate();
    return result;
}

void Throbber::onShow(wxShowEvent& event)
{
    event.Skip();
    updateAnimation();
}

void Throbber::onIdle(wxIdleEvent& event)
{
    event.Skip();
    m_redrawEveryTick = true;
}

void Throbber::onTick()
{
    tickAt(platform::tickCountMs());
}

bool Throbber::tickAt(std::uint32_t nowMs)
{
    if (!m_running)
        return false;
    // Unsigned: the difference stays right when the clock wraps.
    if (!m_redrawEveryTick && std::uint32_t(nowMs - m_lastRedraw) < 250u)
        return false;
    m_lastRedraw = nowMs;
    redrawNow();
    return true;
}

void Throbber::updateAnimation()
{
    // Ticks are taken only while something moves on screen.
    const bool wanted = m_running && IsShown();
    if (wanted && !m_animation) {
        m_animation = std::make_unique<Animation>();
        m_animation->timer = AnimTimer::acquireFast();
        if (m_animation->timer)
            m_animation->tick = m_animation->timer->connect([this] { onTick(); });
    } else if (!wanted) {
        m_animation.reset();
    }
}

ColourRgba Throbber::arcColour() const
{
    if (m_customForeground)
        return ToRgba(GetForegroundColour());
    const ColourRgba back = ToRgba(backgroundColour());
    const double darkness = 255.0 - (0.299 * back.red + 0.587 * back.green + 0.114 * back.blue);
    const ColourRgba contrast = darkness < 128.0 ? ColourRgba{0, 0, 0, 255} : ColourRgba{255, 255, 255, 255};
    return MixColours(back, contrast, 0.5);
}

void Throbber::drawArc(BitmapSurface& surface, int width, int height, ColourRgba colour, std::uint32_t nowMs)
{
    const double pi = std::numbers::pi;
    const double p1 = Phase(1000.0).valueAt(nowMs);
    const double p2 = Phase(2200.0).valueAt(nowMs);
    const double side = std::min(width, height);
    const double stroke = std::max(1.5, side * 0.1);
    const double r = (side - stroke) / 2.0;
    if (r <= 0.0)
        return;
    double whole = 0.0;
    // Both ends run the same eased cycle, 0.7 of a cycle apart.
    const double a = (1.0 - std::cos(std::modf(p1, &whole) * pi)) * pi;
    const double b = (1.0 - std::cos(std::modf(p1 + 0.7, &whole) * pi)) * pi;
    const double turn = 2.0 * pi * p2;
    agg::arc arc(width / 2.0, height / 2.0, r, r, turn + a, turn + b, true);
    agg::conv_stroke<agg::arc> outline(arc);
    outline.width(stroke);
    colour.alpha = 255;
    surface.fillPath(outline, colour);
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

void Throbber::paintBitmap(wxBitmap& bitmap)
{
    const wxSize size = bitmap.GetSize();
    PixelLease lease(bitmap);
    BitmapSurface surface;
    if (!surface.attach(lease, 0, 0, size.x, size.y))
        return;
    surface.clear(ToRgba(backgroundColour()));
    if (m_running)
        drawArc(surface, size.x, size.y, arcColour(), platform::tickCountMs());
}


} // namespace orvo::gui::wx
