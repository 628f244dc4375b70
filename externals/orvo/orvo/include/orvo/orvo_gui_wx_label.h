#pragma once
// The library's static text ("staticText"), coloured by the theme.

#include <wx/stattext.h>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class Label : public wxStaticText
{
public:
    Label(wxWindow* parent, const String& text, long style = 0);
};

} // namespace orvo::gui::wx
