#include "orvo/orvo_gui_wx_hyperlink.h"

#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

Hyperlink::Hyperlink(wxWindow* parent, const String& label, const String& address, long style)
    : wxGenericHyperlinkCtrl(parent, wxID_ANY, label, address, wxDefaultPosition, wxDefaultSize, style)
{
    SetNormalColour(GetSystemColour(wxSYS_COLOUR_HOTLIGHT));
    SetVisitedColour(GetSystemColour(wxSYS_COLOUR_HOTLIGHT));
    SetHoverColour(GetSystemColour(wxSYS_COLOUR_HIGHLIGHT));
    Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) {
        // Not skipped: the address is the owner's business.
        clicked.emit();
    });
}

Hyperlink::~Hyperlink() = default;

void Hyperlink::setLabel(const String& label)
{
    SetLabel(label);
    SetSize(GetBestSize());
    Refresh();
}

} // namespace orvo::gui::wx
