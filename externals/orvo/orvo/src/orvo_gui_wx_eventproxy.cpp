#include "orvo/orvo_gui_wx_eventproxy.h"

#include <wx/weakref.h>
#include <wx/window.h>

namespace orvo::gui::wx {

EventProxy& EventProxy::instance()
{
    static EventProxy proxy;
    return proxy;
}

void EventProxy::onEvent(wxEvent& event)
{
    if (auto* callable = dynamic_cast<Callable*>(event.m_callbackUserData))
        callable->invoke(event);
    else
        event.Skip();
}

EventBinding::EventBinding(wxWindow* window, wxEventType type, int firstId, int lastId,
                           std::function<void(wxEvent&)> f)
    : m_window(window), m_type(type), m_firstId(firstId), m_lastId(lastId), m_callable(new EventProxy::Callable(std::move(f)))
{
    // The toolkit owns the user data once connected and deletes it when disconnected.
    m_window->Connect(m_firstId, m_lastId, m_type, wxEventHandler(EventProxy::onEvent), m_callable,
                      &EventProxy::instance());
}

EventBinding::~EventBinding()
{
    // A destroyed window took its bindings and their user data with it.
    if (m_window)
        m_window->Disconnect(m_firstId, m_lastId, m_type, wxEventHandler(EventProxy::onEvent), m_callable,
                         &EventProxy::instance());
}

} // namespace orvo::gui::wx
