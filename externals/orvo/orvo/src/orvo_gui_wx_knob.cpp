#include "orvo/orvo_gui_wx_knob.h"

#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/graphics.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orvo::gui::gfx {

KnobRenderer::~KnobRenderer() = default;

double KnobAngle(double position)
{
    return 30.0 + std::clamp(position, 0.0, 1.0) * 300.0;
}

void SimpleKnobRenderer::attach(wx::Canvas& canvas, wx::Knob* knob)
{
    m_knob = knob;
    canvas.attach(knob, [this](wxDC& dc, const wxSize& size) { draw(dc, size); });
    update(knob);
}

void SimpleKnobRenderer::update(wxWindow* window)
{
    const wxColour bg = window->GetBackgroundColour();
    m_colours[0] = {bg.Red() / 255.0, bg.Green() / 255.0, bg.Blue() / 255.0, 1.0};
    m_colours[1] = {0, 0, 0, 1};
    m_colours[2] = {0.3, 0.3, 0.3, 1};
    m_colours[3] = {1.0, 0.2, 0.2, 1};
}

namespace {

wxColour toColour(const SimpleKnobRenderer::Rgba& c)
{
    auto byte = [](double v) { return (unsigned char)std::lround(std::clamp(v, 0.0, 1.0) * 255.0); };
    return wxColour(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

constexpr double kDegree = M_PI / 180.0;

/// The arc from angle a to b (degrees from straight down, clockwise on screen).
void addArc(wxGraphicsPath& path, double cx, double cy, double r, double from, double to)
{
    // Screen angle of "from straight down, clockwise": the point is (cx - r sin a, cy + r cos a),
    // which is the toolkit's angle a + 90 degrees.
    path.AddArc(cx, cy, r, (from + 90.0) * kDegree, (to + 90.0) * kDegree, true);
}

} // namespace

void SimpleKnobRenderer::draw(wxDC& dc, const wxSize& size)
{
    if (m_knob)
    {
        const wxColour bg = m_knob->GetBackgroundColour();
        m_colours[0] = {bg.Red() / 255.0, bg.Green() / 255.0, bg.Blue() / 255.0, 1.0};
        m_knob->paintBackground(dc, size);
    }
    const double cx = size.x / 2.0, cy = size.y / 2.0;
    if (cx <= 1 || cy <= 1)
        return;
    wxGCDC* gcdc = dynamic_cast<wxGCDC*>(&dc);
    std::unique_ptr<wxGCDC> owned;
    if (!gcdc)
    {
        if (auto* memory = dynamic_cast<wxMemoryDC*>(&dc))
            owned = std::make_unique<wxGCDC>(*memory);
        else
            return;
        gcdc = owned.get();
    }
    wxGraphicsContext* gc = gcdc->GetGraphicsContext();
    if (!gc)
        return;
    gc->SetAntialiasMode(wxANTIALIAS_DEFAULT);
    const double R = std::min(cx - 1, cy - 1);
    const double w = R / 2, r = R - R / 4;
    const double position = m_knob ? m_knob->position() : 0.0;
    const double angle = KnobAngle(position);

    wxGraphicsPath track = gc->CreatePath();
    addArc(track, cx, cy, r, 30.0, 330.0);
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(toColour(m_colours[2])).Width(w).Cap(wxCAP_BUTT)));
    gc->StrokePath(track);

    if (position > 0 && position <= 1)
    {
        wxGraphicsPath arc = gc->CreatePath();
        addArc(arc, cx, cy, r, 30.0, angle);
        gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(toColour(m_colours[3])).Width(w + 1).Cap(wxCAP_BUTT)));
        gc->StrokePath(arc);
    }

    const double a = angle * kDegree;
    gc->SetPen(gc->CreatePen(wxGraphicsPenInfo(toColour(m_colours[1])).Width(2)));
    gc->StrokeLine(cx, cy, cx - R * std::sin(a), cy + R * std::cos(a));
}

} // namespace orvo::gui::gfx

namespace orvo::gui::wx {

namespace {

const wxCursor& invisibleCursor()
{
    static const wxCursor cursor = [] {
        wxImage image(1, 1);
        image.SetMaskColour(0, 0, 0);
        image.SetMask(true);
        return wxCursor(image);
    }();
    return cursor;
}

} // namespace

Knob::Knob(wxWindow* parent, gfx::KnobRenderer* renderer)
{
    wxControl::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE, wxDefaultValidator, "control");
    SetCursor(wxCursor(wxCURSOR_HAND));
    SetMinSize(wxSize(16, 16));
    m_renderer = renderer ? renderer : new gfx::SimpleKnobRenderer();
    Bind(wxEVT_LEFT_DOWN, &Knob::onMouse, this);
    Bind(wxEVT_LEFT_UP, &Knob::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, &Knob::onMouse, this);
    Bind(wxEVT_MIDDLE_DOWN, &Knob::onMouse, this);
    Bind(wxEVT_MIDDLE_UP, &Knob::onMouse, this);
    Bind(wxEVT_MIDDLE_DCLICK, &Knob::onMouse, this);
    Bind(wxEVT_RIGHT_DOWN, &Knob::onMouse, this);
    Bind(wxEVT_RIGHT_UP, &Knob::onMouse, this);
    Bind(wxEVT_RIGHT_DCLICK, &Knob::onMouse, this);
    Bind(wxEVT_MOTION, &Knob::onMouse, this);
    Bind(wxEVT_ENTER_WINDOW, &Knob::onMouse, this);
    Bind(wxEVT_LEAVE_WINDOW, &Knob::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &Knob::onCaptureLost, this);
    m_renderer->attach(m_canvas, this);
}

Knob::~Knob()
{
    if (m_pressed)
        release();
    m_canvas.detach();
}

void Knob::setRange(double minimum, double maximum)
{
    m_offset = minimum;
    if (maximum - minimum != 0)
        m_scale = maximum - minimum;
}

void Knob::setPosition(double position)
{
    if (std::isnan(position))
        return;
    position = std::clamp(position, 0.0, 1.0);
    if (position == m_position)
        return;
    m_position = position;
    m_canvas.invalidate();
    if (notificationHold <= 0)
        valueChanged.emit(value());
}

void Knob::setValue(double v)
{
    setPosition((v - m_offset) / m_scale);
}

void Knob::step(int steps)
{
    setPosition(m_position + steps * m_stepSize);
}

void Knob::setBand(double low, double high)
{
    if (low == m_bandLow && high == m_bandHigh)
        return;
    m_bandLow = low;
    m_bandHigh = high;
    m_canvas.invalidate();
}

std::pair<double, double> Knob::bandPosition() const
{
    if (m_bandLow >= m_bandHigh)
        return {0.0, 0.0};
    const double a = (m_bandLow - m_offset) / m_scale, b = (m_bandHigh - m_offset) / m_scale;
    return {std::min(a, b), std::max(a, b)};
}

void Knob::paintBackground(wxDC& dc, const wxSize& size)
{
    wxColour colour = GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(colour));
    dc.DrawRectangle(wxRect(size));
}

double Knob::buddyValue() const
{
    return value();
}

void Knob::setBuddyValue(double v)
{
    setPosition((v - m_offset) / m_scale);
    Refresh();
    valueChanged.emit(value());
}

BuddyRange Knob::buddyRange() const
{
    return BuddyRange{m_offset, m_offset + m_scale, m_stepSize};
}

void Knob::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_RIGHT_DOWN || type == wxEVT_RIGHT_UP)
    {
        event.Skip();
        return;
    }
    if (event.ButtonDClick())
        doubleClicked.emit(event.GetButton());
    m_fine = event.ControlDown();
    // A second press soon after a release arrives as a double click: it presses all the same.
    if (event.ButtonDown() || event.ButtonDClick())
    {
        if (!m_pressed)
        {
            m_pressPoint = event.GetPosition();
            m_pressed = true;
            GuardedPtr<Knob> self(this);
            pressStarted.emit();
            if (!self)
                return;
            SetCursor(invisibleCursor());
            if (!HasCapture())
                CaptureMouse();
        }
        m_canvas.invalidate();
    }
    else if (event.ButtonUp())
    {
        if (m_pressed)
            release();
        m_canvas.invalidate();
    }
    else if (type == wxEVT_MOTION && m_pressed)
    {
        const int d = event.GetPosition().y - m_pressPoint.y;
        if (d != 0)
        {
            double moved = double(d) / m_dragScale;
            if (m_fine)
                moved /= 10.0;
            const double target = std::clamp(m_position - moved, 0.0, 1.0);
            WarpPointer(m_pressPoint.x, m_pressPoint.y);
            if (target != m_position)
                setPosition(target);
        }
    }
    else if (type != wxEVT_LEAVE_WINDOW && !m_hovered)
    {
        m_hovered = true;
        m_canvas.invalidate();
    }
    if (type == wxEVT_LEAVE_WINDOW && m_hovered)
    {
        m_hovered = false;
        m_canvas.invalidate();
    }
}

void Knob::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_pressed)
        release();
}

void Knob::release()
{
    m_pressed = false;
    SetCursor(wxCursor(wxCURSOR_HAND));
    m_hovered = true;
    WarpPointer(m_pressPoint.x, m_pressPoint.y);
    if (HasCapture())
        ReleaseMouse();
    pressEnded.emit();
}

} // namespace orvo::gui::wx
