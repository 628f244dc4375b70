#include "orvo/orvo_gui_wx_destroylater.h"

#include "orvo/orvo_messagedelegate.h"
#include "orvo/orvo_messagedelegateserver.h"

namespace orvo::gui::wx {

DestroyLaterBody::DestroyLaterBody(wxWindow* target)
    : wxWindow(target, 5999, wxPoint(0, 0), wxSize(0, 0), wxTRANSPARENT_WINDOW, "panel")
{
    Show(false);
}

DestroyLaterBody::~DestroyLaterBody() = default;

DestroyLaterClosure::DestroyLaterClosure(wxWindow* window, GuardedObject* owner)
    : target(window), body(new DestroyLaterBody(window)), owner(owner), hasOwner(owner != nullptr)
{
}

void DestroyLaterClosure::operator()() const
{
    if (!body.get())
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
