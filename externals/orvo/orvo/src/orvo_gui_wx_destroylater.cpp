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

DestroyLaterClosure::DestroyLaterClosure(wxWindow* window) : target(window), body(new DestroyLaterBody(window))
{
}

void DestroyLaterClosure::operator()() const
{
    if (!body.get())
        return;
    if (wxWindow* window = target.get())
        window->Destroy();
}

void DestroyLater(wxWindow* window)
{
    if (!window)
        return;
    const DestroyLaterClosure closure(window);
    MessageDelegateServer::instance().post(new MessageDelegate0<DestroyLaterClosure>(closure));
}

} // namespace orvo::gui::wx
