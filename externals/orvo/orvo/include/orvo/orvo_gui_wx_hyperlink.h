#pragma once
// A themed hyperlink: the toolkit's generic hyperlink control in the theme's link colours,
// reporting clicks through a signal instead of opening its address itself.

#include <wx/hyperlink.h>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class Hyperlink : public wxGenericHyperlinkCtrl, public GuardedObject
{
public:
    Hyperlink(wxWindow* parent, const String& label, const String& address, long style = wxHL_DEFAULT_STYLE);
    ~Hyperlink() override;

    /// Replaces the label and fits the control to it.
    void setLabel(const String& label);

    Signal<> clicked;
};

} // namespace orvo::gui::wx
