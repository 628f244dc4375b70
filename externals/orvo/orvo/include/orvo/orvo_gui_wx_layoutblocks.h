#pragma once
// Small pieces dialogs lay themselves out with: a titled vertical box, a box sizer that never
// asks for more than a fixed minimum, a bold copy of a font and the usable area of the display
// under a point.

#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/sizer.h>

#include "orvo/orvo_string.h"

namespace orvo::gui::wx {

class LabelDivider;

/// A vertical box that starts with a divider carrying the title and a default margin below it.
class DivBoxSizer : public wxBoxSizer
{
public:
    DivBoxSizer(wxWindow* parent, const String& title);
    LabelDivider* divider() const
    {
        return m_divider;
    }

private:
    LabelDivider* m_divider;
};

/// A vertical box whose minimum size is the stored one, whatever its children need.
class BoxSizerFixedMin : public wxBoxSizer
{
public:
    BoxSizerFixedMin() : wxBoxSizer(wxVERTICAL) {}
    void setFixedMinSize(const wxSize& size)
    {
        m_fixed = size;
    }
    wxSize CalcMin() override;

private:
    wxSize m_fixed{0, 0};
};

wxFont BoldFont(const wxFont& font);
/// The client area of the display holding the point, else of the first display.
wxRect DisplayClientAreaAt(const wxPoint& point);
/// The client area of the display showing the window, else of the first display.
wxRect DisplayWorkArea(const wxWindow* window);

} // namespace orvo::gui::wx
