#include "orvo/orvo_gui_wx_windowtree.h"

#include <wx/event.h>
#include <wx/window.h>

namespace orvo::gui::wx {

namespace {

void deliver(wxWindow* window, wxEvent& event)
{
    event.SetEventObject(window);
    event.StopPropagation();
    window->GetEventHandler()->ProcessEvent(event);
}

} // namespace

void sendToWindowTree(wxWindow* window, wxEvent& event)
{
    if (!window)
        return;
    // A copy of the child list: a handler may create or destroy windows.
    const wxWindowList children = window->GetChildren();
    for (wxWindow* child : children)
    {
        if (child == window)
            continue;
        if (!child->GetChildren().empty())
            sendToWindowTree(child, event);
        else
            deliver(child, event);
    }
    deliver(window, event);
}

} // namespace orvo::gui::wx
