#include "orvo/orvo_gui_wx_dragvaluecontroller.h"

#include <wx/cursor.h>
#include <wx/image.h>
#include <wx/window.h>

#include <cmath>

#include "orvo/orvo_gui_wx_buddyable.h"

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

DragValueController::DragValueController(wxWindow* handle) : m_handle(handle)
{
    m_handle->Bind(wxEVT_MOUSE_CAPTURE_LOST, &DragValueController::onCaptureLost, this);
    m_handle->Bind(wxEVT_LEFT_DOWN, &DragValueController::onMouse, this);
    m_handle->Bind(wxEVT_LEFT_DCLICK, &DragValueController::onMouse, this);
    m_handle->Bind(wxEVT_LEFT_UP, &DragValueController::onMouse, this);
    m_handle->Bind(wxEVT_MOTION, &DragValueController::onMouse, this);
    m_handle->SetCursor(wxCursor(wxCURSOR_SIZENS));
}

DragValueController::DragValueController(wxWindow* handle, wxWindow* target) : DragValueController(handle)
{
    setTarget(target);
}

DragValueController::~DragValueController()
{
    if (m_pressed)
        release();
    m_handle->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &DragValueController::onCaptureLost, this);
    m_handle->Unbind(wxEVT_LEFT_DOWN, &DragValueController::onMouse, this);
    m_handle->Unbind(wxEVT_LEFT_DCLICK, &DragValueController::onMouse, this);
    m_handle->Unbind(wxEVT_LEFT_UP, &DragValueController::onMouse, this);
    m_handle->Unbind(wxEVT_MOTION, &DragValueController::onMouse, this);
}

Signal<>& DragValueController::dragStarted()
{
    static Signal<> signal;
    return signal;
}

Signal<>& DragValueController::dragFinished()
{
    static Signal<> signal;
    return signal;
}

bool DragValueController::setTarget(wxWindow* target)
{
    auto* buddy = dynamic_cast<Buddyable*>(target);
    m_target = buddy ? target : nullptr;
    m_buddy = buddy;
    return buddy != nullptr;
}

bool DragValueController::attach(wxWindow* handle, wxWindow* target)
{
    if (!dynamic_cast<Buddyable*>(target))
        return false;
    auto* controller = new DragValueController(handle, target);
    // The handle owns its controller from now on.
    handle->Bind(wxEVT_DESTROY, [controller, handle](wxWindowDestroyEvent& event) {
        if (event.GetWindow() == handle)
            delete controller;
        event.Skip();
    });
    return true;
}

bool DragValueController::attach(wxWindow* handle, Buddyable* target)
{
    return attach(handle, dynamic_cast<wxWindow*>(target));
}

Buddyable* DragValueController::target() const
{
    return m_target ? m_buddy : nullptr;
}

double DragValueController::DragDelta(int d, double step, bool shift, bool ctrl)
{
    double delta = d * step;
    if (shift && ctrl)
        delta *= 100;
    else if (shift)
        delta *= 10;
    else if (ctrl)
        delta *= 0.1;
    return delta;
}

void DragValueController::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // A second press soon after a release arrives as a double click: it presses all the same.
    if ((type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK) && !m_pressed)
    {
        m_pressPoint = event.GetPosition();
        m_pressed = true;
        dragStarted().emit();
        if (target() && m_target->IsEnabled())
        {
            m_handle->SetCursor(invisibleCursor());
            if (!m_handle->HasCapture())
                m_handle->CaptureMouse();
        }
        else
            m_pressed = false;
        return;
    }
    Buddyable* buddy = target();
    if (!buddy || !m_target->IsEnabled() || !m_pressed)
    {
        event.Skip();
        return;
    }
    if (type == wxEVT_LEFT_UP)
    {
        release();
        return;
    }
    if (type != wxEVT_MOTION)
        return;
    const int d = event.GetPosition().y - m_pressPoint.y;
    if (d == 0)
        return;
    const BuddyRange range = buddy->rangeFunction ? buddy->rangeFunction() : buddy->buddyRange();
    const double delta = DragDelta(d, range.step, event.ShiftDown(), event.ControlDown());
    double current = buddy->buddyValue();
    if (std::isnan(current))
        current = 0;
    double next = current - delta;
    m_handle->WarpPointer(m_pressPoint.x, m_pressPoint.y);
    if (next > range.maximum)
        next = range.maximum;
    if (next < range.minimum)
        next = range.minimum;
    if (next != current)
        buddy->setBuddyValue(next);
}

void DragValueController::onCaptureLost(wxMouseCaptureLostEvent&)
{
    if (m_pressed)
        release();
}

void DragValueController::release()
{
    m_pressed = false;
    m_handle->SetCursor(wxCursor(wxCURSOR_SIZENS));
    m_handle->WarpPointer(m_pressPoint.x, m_pressPoint.y);
    if (m_handle->HasCapture())
        m_handle->ReleaseMouse();
    dragFinished().emit();
}

} // namespace orvo::gui::wx
