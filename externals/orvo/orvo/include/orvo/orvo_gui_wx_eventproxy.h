#pragma once
// The handler object behind the library's event bindings: a window's event is connected to the
// one proxy, with the binding's callable as the toolkit's callback user data; the proxy calls
// it. A binding record unbinds exactly its binding when it goes.

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>

namespace orvo::gui::wx {

class EventProxy : public wxEvtHandler
{
public:
    static EventProxy& instance();

    /// The callable carried as user data.
    class Callable : public wxObject
    {
    public:
        explicit Callable(std::function<void(wxEvent&)> f) : m_f(std::move(f)) {}
        void invoke(wxEvent& event)
        {
            m_f(event);
        }

    private:
        std::function<void(wxEvent&)> m_f;
    };

    void onEvent(wxEvent& event);
};

class EventBinding
{
public:
    EventBinding(wxWindow* window, wxEventType type, int firstId, int lastId, std::function<void(wxEvent&)> f);
    ~EventBinding();
    EventBinding(const EventBinding&) = delete;
    EventBinding& operator=(const EventBinding&) = delete;

private:
    wxWeakRef<wxWindow> m_window;
    wxEventType m_type;
    int m_firstId;
    int m_lastId;
    EventProxy::Callable* m_callable;
};

} // namespace orvo::gui::wx
