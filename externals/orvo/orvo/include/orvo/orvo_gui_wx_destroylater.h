#pragma once
// Destroying a window after the current event: a window may not go away inside one of its own
// handlers. The window gets a hidden marker child that dies with it, so a delivery that comes
// after the window went by other means does nothing.

#include <wx/window.h>
#include <wx/weakref.h>

#include "orvo/orvo_guardedobject.h"

namespace orvo::gui::wx {

struct DestroyLaterBody : public wxWindow, public GuardedObject
{
    explicit DestroyLaterBody(wxWindow* target);
    ~DestroyLaterBody() override;
};

struct DestroyLaterClosure
{
    explicit DestroyLaterClosure(wxWindow* window);
    /// Destroys the window when it and its marker still exist.
    void operator()() const;

    wxWeakRef<wxWindow> target;
    GuardedPtr<DestroyLaterBody> body;
};

/// GUI thread; returns at once. Scheduling one window twice destroys it once.
void DestroyLater(wxWindow* window);

} // namespace orvo::gui::wx
