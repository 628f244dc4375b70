#pragma once
// A toolkit popup window that closes when the focus leaves it, on a click outside it, on Escape
// and when the application is deactivated, and hands its keys to a target window; and the
// placement of a popup against an anchor rectangle inside the work area of its display.

#include <wx/popupwin.h>

#include <functional>

#include "orvo/orvo_guardedobject.h"

namespace orvo::gui::wx {

class TransientWindow : public wxPopupWindow, public GuardedObject
{
public:
    /// Keys go to the key target; style wxBORDER_SIMPLE | wxWANTS_CHARS.
    TransientWindow(wxWindow* keyTarget, wxWindow* parent);
    /// No key target; style wxBORDER_NONE.
    explicit TransientWindow(wxWindow* parent);
    ~TransientWindow() override;

    void popup();
    void dismiss();

    void setRoot(wxWindow* root)
    {
        m_root = root;
    }
    wxWindow* keyTarget() const
    {
        return m_keyTarget;
    }
    /// Called after the window hides.
    std::function<void()> onDismiss;

private:
    static int filter(void* object, wxEvent& event);
    int filterEvent(wxEvent& event);
    void onFocusChanged(wxWindow* lost, wxWindow* got);
    void onKey(wxKeyEvent& event);
    void init();

    wxWindow* m_keyTarget = nullptr;
    wxWindow* m_root = nullptr;
    bool m_filterAdded = false;
};

/// Places the window below the anchor (screen coordinates), or above it when there is more
/// room there, at most maxHeight high, at least as wide as the anchor and 200 pixels, inside
/// the work area of the anchor's display.
void FitRectToDisplay(wxWindow* window, int maxHeight, const wxRect& anchor);

} // namespace orvo::gui::wx
