#include "orvo/orvo_gui_wx_destroylater.h"

#include <wx/control.h>

#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

DestroyLaterBody::DestroyLaterBody(wxWindow* target)
    : wxWindow(target, 5999, wxPoint(0, 0), wxSize(0, 0), wxTRANSPARENT_WINDOW, "panel")
{
    Show(false);
}

DestroyLaterBody::~DestroyLaterBody() = default;

namespace {
// Native controls (a text field, say) have no client area on GTK and take no child windows;
// for them the weak reference alone tells whether the window still exists.
bool takesMarker(wxWindow* window)
{
    return !window->IsKindOf(wxCLASSINFO(wxControl));
}
} // namespace

DestroyLaterClosure::DestroyLaterClosure(wxWindow* window, GuardedObject* owner)
    : target(window), body(takesMarker(window) ? new DestroyLaterBody(window) : nullptr), owner(owner),
      hasOwner(owner != nullptr), hasBody(body.get() != nullptr)
{
}

void DestroyLaterClosure::operator()() const
{
    if (hasBody && !body.get())
        return;
    if (hasOwner && !owner.get())
        return;
    if (wxWindow* window = target.get())
        window->Destroy();
}

void DestroyLater(wxWindow* window)
{
    DestroyLater(window, nullptr);
}

void DestroyLater(wxWindow* window, GuardedObject* owner)
{
    if (!window)
        return;
    const DestroyLaterClosure closure(window, owner);
    MessageDelegateServer::instance().post(new MessageDelegate0<DestroyLaterClosure>(closure));
}

void HideEditorWindow(wxWindow* window)
{
    if (window)
        window->Hide();
}

} // namespace orvo::gui::wx
