#include "orvo/orvo_gui_wx_layoutblocks.h"

#include <wx/display.h>

#include "orvo/orvo_gui_wx_labeldivider.h"
#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

DivBoxSizer::DivBoxSizer(wxWindow* parent, const String& title) : wxBoxSizer(wxVERTICAL)
{
    m_divider = new LabelDivider(parent, title);
    Add(m_divider, 0, wxEXPAND);
    AddSpacer(DefaultMargin());
}

wxSize BoxSizerFixedMin::CalcMin()
{
    // The children are still measured so that they get their sizes in RepositionChildren.
    wxBoxSizer::CalcMin();
    return m_fixed;
}

wxFont BoldFont(const wxFont& font)
{
    wxFont bold(font);
    bold.SetNumericWeight(700);
    return bold;
}

wxRect DisplayClientAreaAt(const wxPoint& point)
{
    const int index = wxDisplay::GetFromPoint(point);
    return wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
}

wxRect DisplayWorkArea(const wxWindow* window)
{
    const int index = window ? wxDisplay::GetFromWindow(window) : wxNOT_FOUND;
    return wxDisplay(index == wxNOT_FOUND ? 0u : unsigned(index)).GetClientArea();
}

} // namespace orvo::gui::wx
