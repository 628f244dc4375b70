#pragma once
// Turns a small window (a handle) into a drag control for a numeric control elsewhere: pressing
// on the handle and moving the mouse up or down changes the target's value by its own step
// (x10 with Shift, x0.1 with Ctrl). The pointer stays pinned where the press began.

#include <wx/event.h>
#include <wx/weakref.h>

#include "orvo/orvo_signal.h"

class wxWindow;

namespace orvo::gui::wx {

class Buddyable;

class DragValueController : public wxEvtHandler
{
public:
    explicit DragValueController(wxWindow* handle);
    DragValueController(wxWindow* handle, wxWindow* target);
    ~DragValueController() override;

    /// Every controller's drags; dragStarted comes before the target is looked at.
    static Signal<>& dragStarted();
    static Signal<>& dragFinished();

    /// True when the window is Buddyable; otherwise the target is cleared.
    bool setTarget(wxWindow* target);
    /// A controller bound to the handle for its lifetime; false when the target is not Buddyable.
    static bool attach(wxWindow* handle, wxWindow* target);
    static bool attach(wxWindow* handle, Buddyable* target);

    bool isPressed() const
    {
        return m_pressed;
    }

    /// The drag's change for d pixels downwards (a rise gives a negative d).
    static double DragDelta(int d, double step, bool shift, bool ctrl);

private:
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void release();
    Buddyable* target() const;

    wxWindow* m_handle;
    wxPoint m_pressPoint;
    bool m_pressed = false;
    wxWeakRef<wxWindow> m_target;
    Buddyable* m_buddy = nullptr;
};

} // namespace orvo::gui::wx
