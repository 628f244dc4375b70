#pragma once
// Destroying a window after the current event: a window may not go away inside one of its own
// handlers (an in-place editor ends its edit from its own events). The window gets a hidden
// marker child that dies with it, so a delivery that comes after the window went by other
// means does nothing; an owner object, when given, must still live too.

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
    explicit DestroyLaterClosure(wxWindow* window, GuardedObject* owner = nullptr);
    /// Destroys the window when it, its marker and the owner (if any) still exist.
    void operator()() const;

    wxWeakRef<wxWindow> target;
    GuardedPtr<DestroyLaterBody> body;
    GuardedPtr<GuardedObject> owner;
    bool hasOwner = false;
    bool hasBody = false;
};

/// GUI thread; returns at once. Scheduling one window twice destroys it once.
void DestroyLater(wxWindow* window);
/// The same, only while the owner lives.
void DestroyLater(wxWindow* window, GuardedObject* owner);
/// Hides an editor window that its model keeps for the next edit.
void HideEditorWindow(wxWindow* window);

} // namespace orvo::gui::wx
