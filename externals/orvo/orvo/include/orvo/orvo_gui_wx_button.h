#pragma once
// The library's push buttons. They draw themselves (light and dark) instead of leaving it to
// GTK, so that derived buttons such as the task dialog's command links can paint every pixel;
// a click, Space or Enter while focused emits clicked and then sends the toolkit's button event
// with the button's id, as a native button does.

#include <wx/control.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class ButtonBase : public wxControl, public GuardedObject
{
    wxDECLARE_ABSTRACT_CLASS(ButtonBase);

public:
    ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const Icon& icon, long style);
    ~ButtonBase() override;

    Signal<> clicked;

    void SetLabel(const wxString& label) override;
    bool AcceptsFocus() const override;
    bool Enable(bool enable = true) override;
    /// Makes this the default button of its dialog or frame (drawn with a stronger border).
    void SetDefault();
    bool isDefault() const;

    void setIcon(const Icon& icon);
    const Icon& icon() const
    {
        return m_icon;
    }
    void setBackground(const SmartColour& colour);
    void setForeground(const SmartColour& colour);
    bool isHot() const
    {
        return m_hot;
    }
    bool isPressed() const
    {
        return m_pressed;
    }
    /// What a click does: clicked, then the button event (unless the button is disabled).
    void click();
    /// The button's picture at its client size, into any device context (screenshots).
    void paintTo(wxDC& dc)
    {
        paintButton(dc);
    }

protected:
    virtual void paintButton(wxDC& dc);
    /// Mouse and focus changes; the base repaints.
    virtual void onStateChanged();
    wxSize DoGetBestClientSize() const override;

    SmartColour m_background{wxSYS_COLOUR_BTNFACE};
    SmartColour m_foreground{wxSYS_COLOUR_BTNTEXT};

private:
    void onPaint(wxPaintEvent& event);
    void onMouse(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onFocus(wxFocusEvent& event);

    Icon m_icon;
    bool m_hot = false;
    bool m_pressed = false;
};

class Button : public ButtonBase
{
public:
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = wxID_ANY);
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0, wxWindowID id = wxID_ANY);

    /// The tint of the icon; an invalid colour shows the icon as it is.
    void setIconColour(const SmartColour& colour);
    const SmartColour& iconColour() const
    {
        return m_iconColour;
    }

protected:
    void paintButton(wxDC& dc) override;

private:
    void themedSetup();
    SmartColour m_iconColour;
};

/// The standard "&Ok" (wxID_OK) and "&Cancel" (wxID_CANCEL) buttons.
Button* CreateOkButton(wxWindow* parent);
Button* CreateCancelButton(wxWindow* parent);

} // namespace orvo::gui::wx
