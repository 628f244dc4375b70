#include "orvo/orvo_gui_wx_transientwindow.h"

#include <wx/display.h>

#include <algorithm>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

TransientWindow::TransientWindow(wxWindow* keyTarget, wxWindow* parent)
    : wxPopupWindow(parent, wxBORDER_SIMPLE | wxWANTS_CHARS), m_keyTarget(keyTarget)
{
    init();
}

TransientWindow::TransientWindow(wxWindow* parent) : wxPopupWindow(parent, wxBORDER_NONE)
{
    init();
}

void TransientWindow::init()
{
    m_root = this;
    Bind(wxEVT_KEY_DOWN, &TransientWindow::onKey, this);
    Bind(wxEVT_KEY_UP, &TransientWindow::onKey, this);
    Bind(wxEVT_CHAR, &TransientWindow::onKey, this);
}

TransientWindow::~TransientWindow()
{
    if (m_filterAdded)
        if (App* app = App::instance())
            app->removeEventFilter(EventFilterEntry{this, &TransientWindow::filter});
}

void TransientWindow::popup()
{
    Show();
    if (App* app = App::instance())
    {
        if (!m_filterAdded)
            app->addEventFilter(EventFilterEntry{this, &TransientWindow::filter});
        m_filterAdded = true;
        app->focusChanged.disconnect(this);
        app->focusChanged.connect(this, &TransientWindow::onFocusChanged);
    }
}

void TransientWindow::dismiss()
{
    if (HasCapture())
        ReleaseMouse();
    if (App* app = App::instance())
    {
        app->focusChanged.disconnect(this);
        if (m_filterAdded)
            app->removeEventFilter(EventFilterEntry{this, &TransientWindow::filter});
    }
    m_filterAdded = false;
    Hide();
    if (onDismiss)
        onDismiss();
}

void TransientWindow::onFocusChanged(wxWindow*, wxWindow* got)
{
    if (got && !IsDescendantOf(got, m_root))
        dismiss();
}

int TransientWindow::filter(void* object, wxEvent& event)
{
    return static_cast<TransientWindow*>(object)->filterEvent(event);
}

int TransientWindow::filterEvent(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_MIDDLE_DOWN || type == wxEVT_RIGHT_DOWN)
    {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window)
            return -1;
        const wxPoint screen = window->ClientToScreen(static_cast<wxMouseEvent&>(event).GetPosition());
        if (!GetScreenRect().Contains(screen))
            dismiss();
        return -1;
    }
    if (type == wxEVT_ACTIVATE_APP)
    {
        if (!static_cast<wxActivateEvent&>(event).GetActive())
            dismiss();
        return -1;
    }
    if (type == wxEVT_MOUSE_CAPTURE_CHANGED || type == wxEVT_SIZING)
    {
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (window && !IsDescendantOf(window, this))
            dismiss();
    }
    return -1;
}

void TransientWindow::onKey(wxKeyEvent& event)
{
    if (m_keyTarget)
    {
        // A target without a handler for the key leaves it skipped.
        event.Skip(true);
        m_keyTarget->GetEventHandler()->ProcessEvent(event);
    }
    else
        event.Skip();
    if (event.GetSkipped() && event.GetKeyCode() == WXK_ESCAPE)
    {
        event.Skip(false);
        dismiss();
    }
}

void FitRectToDisplay(wxWindow* window, int maxHeight, const wxRect& a)
{
    int index = wxDisplay::GetFromPoint(a.GetTopLeft());
    if (index == wxNOT_FOUND)
        index = 0;
    const wxRect d = wxDisplay(static_cast<unsigned>(index)).GetClientArea();
    const int below = d.height - (a.y + a.height) + 1;
    const int above = a.y;
    const bool up = below < above;
    const int height = std::min(maxHeight, std::max(below, above));
    int width = std::max(window->GetMinWidth(), a.width);
    if (width <= 200)
        width = 200;
    int x = a.x;
    if (a.x + width > d.x + d.width - 1)
        x = d.x + d.width - width - 1;
    x = std::max(x, d.x);
    const int y = up ? a.y - height : a.y + a.height - 1;
    window->SetSize(x, y, width, height);
    window->Layout();
}

} // namespace orvo::gui::wx
