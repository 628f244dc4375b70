#pragma once
// Themed push button drawn by the library: smart background and text colours, an optional icon
// tinted with its own colour, a hover and a pressed look, and a clicked signal.

#include "orvo/orvo_gui_wx_icon.h"
#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_signal.h"

namespace orvo::gui::wx {

class ButtonBase : public Panel
{
public:
    ButtonBase(wxWindow* parent, long style, wxWindowID id);
    ~ButtonBase() override;

    bool hovered() const
    {
        return m_hovered;
    }
    bool pressed() const
    {
        return m_pressed;
    }

    /// Emitted when the left button goes up over the pressed button, or on Space and Enter.
    Signal<> clicked;

protected:
    void onMouse(wxMouseEvent& event);
    void onKey(wxKeyEvent& event);
    void click();

private:
    bool m_hovered = false;
    bool m_pressed = false;
};

class Button : public ButtonBase
{
public:
    /// An id of -1 gives a new id.
    Button(wxWindow* parent, const String& label, long style = 0, wxWindowID id = -1);
    Button(wxWindow* parent, const Icon& icon, const String& label, long style = 0, wxWindowID id = -1);
    ~Button() override;

    /// The tint of the icon; an invalid colour draws the icon as it is.
    void setIconColour(const SmartColour& colour);
    void setIcon(const Icon& icon);
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override;

    const Icon& icon() const
    {
        return m_icon;
    }

    void onPaint(wxPaintEvent& event) override;
    void onEraseBackground(wxEraseEvent& event) override;
    /// The button's picture at its client size (its painting goes through here).
    void paintTo(wxDC& dc);

protected:
    wxSize DoGetBestClientSize() const override;

private:

    Icon m_icon;
    String m_label;
    SmartColour m_iconColour;
    bool m_hasIconColour = false;
};

/// The standard "&Ok" (wxID_OK) and "&Cancel" (wxID_CANCEL) buttons.
Button* CreateOkButton(wxWindow* parent);
Button* CreateCancelButton(wxWindow* parent);

} // namespace orvo::gui::wx
