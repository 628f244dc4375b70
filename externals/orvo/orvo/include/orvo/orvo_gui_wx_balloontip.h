#pragma once
// The speech-bubble hint with a title and an information icon that the program pins to a
// window to draw the eye to it. The library draws the bubble itself in a popup: the stem points
// at a fixed place under the parent window until the application is deactivated, the close box
// is clicked or the tip is destroyed.

#include <wx/window.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"

class wxPopupWindow;

namespace orvo::gui::wx {

class BalloonTip : public wxWindow, public GuardedObject
{
public:
    /// The stem points at (left of the parent's screen rectangle + x, its bottom + y).
    BalloonTip(wxWindow* parent, const String& message, const String& title, int x, int y);
    ~BalloonTip() override;

    /// Switches the bubble on or off where it was placed; always succeeds.
    bool Show(bool show = true) override;
    bool IsShown() const override
    {
        return m_shown;
    }
    /// Destroys the tip later when the application lost the activation.
    void onAppActivation(bool active);

    /// The screen point of the stem.
    wxPoint stemPoint() const
    {
        return m_stem;
    }
    wxPopupWindow* bubble() const
    {
        return m_bubble;
    }
    const String& message() const
    {
        return m_message;
    }
    const String& title() const
    {
        return m_title;
    }
    /// The close box in the bubble's coordinates.
    wxRect closeBox() const
    {
        return m_closeBox;
    }
    /// Whether the bubble lies above the stem point (no room below it).
    bool pointsDown() const
    {
        return m_pointsDown;
    }

    /// Draws the bubble of the given size into a device context (the popup's painting).
    void paint(wxDC& dc, const wxSize& size) const;

private:
    void layout();
    void onBubbleClick(wxMouseEvent& event);

    wxPopupWindow* m_bubble = nullptr;
    String m_message;
    String m_title;
    wxPoint m_stem;
    wxRect m_body;
    wxRect m_closeBox;
    bool m_pointsDown = false;
    bool m_shown = false;
};

/// Creates a tip on the heap and shows it at once.
BalloonTip* ShowBalloonTip(wxWindow* parent, const String& message, const String& title, int x, int y);

/// Destroys a window later, on the GUI thread, when it still exists then.
struct GuardedDestroyLaterClosure
{
    explicit GuardedDestroyLaterClosure(BalloonTip* tip) : tip(tip) {}
    void operator()() const;
    GuardedPtr<BalloonTip> tip;
};

} // namespace orvo::gui::wx
