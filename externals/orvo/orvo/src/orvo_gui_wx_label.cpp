#include "orvo/orvo_gui_wx_label.h"

#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

Label::Label(wxWindow* parent, const String& text, long style)
    : wxStaticText(parent, wxID_ANY, text, wxDefaultPosition, wxDefaultSize, style, "staticText")
{
    SetForegroundColour(GetSystemColour(wxSYS_COLOUR_BTNTEXT));
}

} // namespace orvo::gui::wx
