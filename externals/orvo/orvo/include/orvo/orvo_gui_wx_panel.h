#pragma once
// The base of the library's child windows: a panel whose background and foreground are smart
// colours, which can show keyboard focus with a themed border, take its parent's colour, lay
// itself out later and hand its painting to a plain function.

#include <wx/panel.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_smartcolour.h"

class wxDC;

namespace orvo::gui::wx {

class Panel : public wxPanel, public GuardedObject, public IColourObserver
{
public:
    using PaintHandler = void (*)(void* userData, wxDC& dc);

    explicit Panel(wxWindow* parent, long style = wxTAB_TRAVERSAL);
    Panel(wxWindow* parent, const String& name, long style);
    /// The id, position and size are ignored: a panel always starts at the default ones.
    Panel(wxWindow* parent, wxWindowID id, const wxPoint& position, const wxSize& size, long style,
          const wxString& name);
    ~Panel() override;

    /// The parent's background colour when transparent, else the background's value.
    virtual wxColour backgroundColour() const;
    /// -1 lets the toolkit decide, 0 accepts the focus, anything else refuses it.
    virtual void setFocusPolicy(int policy);
    virtual void onFocusChanged();
    virtual void onEraseBackground(wxEraseEvent& event);
    virtual void onPaint(wxPaintEvent& event);

    bool HasFocus() const override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    /// Stores the colour as a fixed value and applies it.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool HasTransparentBackground() override;
    bool Enable(bool enable = true) override;

    /// The panel follows the colour's source from now on.
    void setBackground(const SmartColour& colour);
    void setForeground(const SmartColour& colour);
    void setPaintHandler(PaintHandler handler, void* userData);
    /// Any number of calls before the GUI thread is idle cause one layout.
    void layoutLater();
    void setTransparent(bool transparent = true);
    void setThemedBorder(bool themed)
    {
        m_themedBorder = themed;
    }
    void setFocusIncludesChildren(bool include)
    {
        m_focusIncludesChildren = include;
    }

    const SmartColour& background() const
    {
        return m_background;
    }
    const SmartColour& foreground() const
    {
        return m_foreground;
    }
    int focusPolicy() const
    {
        return m_focusPolicy;
    }
    bool layoutPending() const
    {
        return m_layoutPending;
    }
    bool hadFocus() const
    {
        return m_hadFocus;
    }

    void onColourChanged(IColourSource* changed) override;

private:
    void init(long style, const wxString& name, wxWindow* parent);
    void applyColours();

    PaintHandler m_paintHandler = nullptr;
    void* m_paintUserData = nullptr;
    bool m_transparent = false;
    SmartColour m_background{wxSYS_COLOUR_BTNFACE};
    SmartColour m_foreground{wxSYS_COLOUR_BTNTEXT};
    int m_focusPolicy = -1;
    bool m_themedBorder = false;
    bool m_hadFocus = false;
    bool m_focusIncludesChildren = false;
    bool m_layoutPending = false;
};

} // namespace orvo::gui::wx
