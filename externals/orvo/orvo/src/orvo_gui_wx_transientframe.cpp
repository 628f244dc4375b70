#include "orvo/orvo_gui_wx_transientframe.h"

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_floatingwindow.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
bool isPress(wxEventType t)
{
    return t == wxEVT_LEFT_DOWN || t == wxEVT_MIDDLE_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_LEFT_DCLICK ||
           t == wxEVT_MIDDLE_DCLICK || t == wxEVT_RIGHT_DCLICK;
}

bool isMouse(wxEventType t)
{
    return isPress(t) || t == wxEVT_LEFT_UP || t == wxEVT_MIDDLE_UP || t == wxEVT_RIGHT_UP || t == wxEVT_MOTION ||
           t == wxEVT_ENTER_WINDOW || t == wxEVT_LEAVE_WINDOW || t == wxEVT_MOUSEWHEEL;
}
} // namespace

TransientFrame::TransientFrame(wxWindow* parent, long style)
    : wxFrame(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, style, L"frame")
{
    MakeFloating(this, false);
    Bind(wxEVT_CLOSE_WINDOW, &TransientFrame::onCloseWindow, this);
}

TransientFrame::~TransientFrame()
{
    setHooked(false);
}

bool TransientFrame::setHooked(bool hooked)
{
    App* app = App::instance();
    if (hooked && !m_hooked)
    {
        if (!app)
            return false;
        app->addEventFilter(EventFilterEntry{this, &TransientFrame::filter});
        m_hooked = true;
        return true;
    }
    if (!hooked && m_hooked)
    {
        m_hooked = false;
        return app && app->removeEventFilter(EventFilterEntry{this, &TransientFrame::filter});
    }
    return m_hooked;
}

int TransientFrame::filter(void* object, wxEvent& event)
{
    return static_cast<TransientFrame*>(object)->filterEvent(event);
}

bool TransientFrame::Show(bool show)
{
    // The toolkit's showing without activation comes back here for the plain showing.
    if (m_showing)
        return wxFrame::Show(show);
    if (IsShown() && !show)
        closing.emit(this);
    bool result = true;
    if (show)
    {
        m_showing = true;
        ShowWithoutActivating();
        m_showing = false;
    }
    else
        result = wxFrame::Show(false);
    setHooked(show);
    return result;
}

bool TransientFrame::Destroy()
{
    if (IsShown())
        closing.emit(this);
    setHooked(false);
    return wxFrame::Destroy();
}

void TransientFrame::onCloseWindow(wxCloseEvent&)
{
    closing.emit(this);
    if (m_destroyOnClose)
        Destroy();
    else
    {
        wxFrame::Show(false);
        setHooked(false);
    }
}

void TransientFrame::close()
{
    if (Close(false))
        setHooked(false);
}

int TransientFrame::onMouse(wxMouseEvent&)
{
    return -1;
}

int TransientFrame::onKeyDown(wxKeyEvent&)
{
    return -1;
}

int TransientFrame::onKeyUp(wxKeyEvent&)
{
    return -1;
}

int TransientFrame::filterEvent(wxEvent& event)
{
    if (!IsShown() || IsBeingDeleted())
        return -1;
    const wxEventType type = event.GetEventType();
    if (isMouse(type))
    {
        auto& mouse = static_cast<wxMouseEvent&>(event);
        wxPoint screen = mouse.GetPosition();
        if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject()))
            screen = window->ClientToScreen(screen);
        if (isPress(type) && !GetScreenRect().Contains(screen))
        {
            close();
            return -1;
        }
        return onMouse(mouse);
    }
    if (type == wxEVT_KEY_DOWN)
    {
        auto& key = static_cast<wxKeyEvent&>(event);
        if (key.GetKeyCode() == WXK_ESCAPE || key.GetKeyCode() == WXK_CANCEL)
        {
            close();
            return 1;
        }
        return onKeyDown(key);
    }
    if (type == wxEVT_KEY_UP)
        return onKeyUp(static_cast<wxKeyEvent&>(event));
    if (type == wxEVT_ACTIVATE_APP)
    {
        if (!static_cast<wxActivateEvent&>(event).GetActive())
            close();
        return -1;
    }
    if (type == wxEVT_MOUSE_CAPTURE_CHANGED || type == wxEVT_SIZING)
    {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (window && !IsDescendantOf(window, this))
            close();
        return -1;
    }
    return -1;
}

} // namespace orvo::gui::wx
