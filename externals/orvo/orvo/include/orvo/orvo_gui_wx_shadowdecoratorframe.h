#pragma once
// A click-through, half-transparent frame that draws a soft drop shadow around another window
// (its owner) and follows the owner's place and visibility. It is shown only where the display
// can blend windows (a compositor); elsewhere it keeps its state and geometry but stays hidden.

#include <wx/frame.h>
#include <wx/weakref.h>

#include "orvo/orvo_gui_wx_app.h"
#include "orvo/orvo_gui_wx_dropshadow.h"

namespace orvo::gui::wx {

class ShadowDecoratorFrame : public wxFrame
{
public:
    /// The frame becomes the owner's child and is destroyed with it.
    ShadowDecoratorFrame(wxWindow* owner, const ShadowPainter& painter);
    ~ShadowDecoratorFrame() override;

    bool AcceptsFocus() const override
    {
        return false;
    }
    bool AcceptsFocusRecursively() const override
    {
        return false;
    }
    bool AcceptsFocusFromKeyboard() const override
    {
        return false;
    }

    /// Shows or hides the shadow with its owner.
    void syncVisibility();
    /// Follows the owner's screen rectangle; nothing when it did not change.
    void updateGeometry();

    /// Whether the shadow counts as shown (it follows the owner even where it cannot appear).
    bool shownState() const
    {
        return m_shown;
    }
    /// Whether the display lets the frame appear at all.
    bool canAppear() const
    {
        return m_canAppear;
    }
    const wxRect& ownerRect() const
    {
        return m_ownerRect;
    }
    const wxRect& hole() const
    {
        return m_hole;
    }
    const wxBitmap& picture() const
    {
        return m_bitmap;
    }
    double opacity() const
    {
        return m_opacity;
    }
    ShadowPainter& painter()
    {
        return m_painter;
    }

private:
    static int filter(void* object, wxEvent& event);
    void repaint();
    void onPaint(wxPaintEvent& event);

    ShadowPainter m_painter;
    wxBitmap m_bitmap;
    wxRect m_ownerRect{0, 0, 0, 0};
    wxRect m_hole;
    double m_opacity = 0.5;
    App::EventFilterRegistration m_filter;
    wxWeakRef<wxWindow> m_owner;
    bool m_shown = false;
    bool m_canAppear = false;
    bool m_busy = false;
};

/// A frame that holds one child window and destroys it before itself.
class ShadowFrame : public wxFrame
{
public:
    ShadowFrame(wxWindow* parent, long style);
    ~ShadowFrame() override;

    void setChild(wxWindow* child)
    {
        m_child = child;
    }
    wxWindow* child() const
    {
        return m_child;
    }

private:
    wxWeakRef<wxWindow> m_child;
};

} // namespace orvo::gui::wx
