#include "orvo/orvo_gui_wx_tabpage.h"

#include <wx/sizer.h>
#include <wx/tooltip.h>
#include <wx/window.h>

#include "orvo/orvo_gui_wx_windowhelpers.h"

namespace orvo::gui::wx {

namespace {
bool sizerHoldsSizer(wxSizer* sizer, wxSizer* wanted)
{
    for (wxSizerItem* item : sizer->GetChildren())
        if (wxSizer* inner = item->GetSizer())
            if (inner == wanted || sizerHoldsSizer(inner, wanted))
                return true;
    return false;
}

bool sizerHoldsWindow(wxSizer* sizer, const wxWindow* wanted)
{
    for (wxSizerItem* item : sizer->GetChildren())
    {
        if (wxWindow* w = item->GetWindow(); w && IsDescendantOf(wanted, w))
            return true;
        if (wxSizer* inner = item->GetSizer(); inner && sizerHoldsWindow(inner, wanted))
            return true;
    }
    return false;
}
} // namespace

wxWindow* TabContent::window() const
{
    return isWindow ? static_cast<wxWindow*>(pointer) : nullptr;
}

wxSizer* TabContent::sizer() const
{
    return isWindow ? nullptr : static_cast<wxSizer*>(pointer);
}

void TabContent::show(bool visible) const
{
    if (wxWindow* w = window())
        w->Show(visible);
    else if (wxSizer* s = sizer())
        s->ShowItems(visible);
}

bool TabContent::contains(const TabContent& other) const
{
    if (*this == other)
        return true;
    if (isEmpty() || other.isEmpty())
        return false;
    if (wxWindow* w = window())
    {
        if (wxWindow* o = other.window())
            return IsDescendantOf(o, w);
        wxSizer* own = w->GetSizer();
        return own && (own == other.sizer() || sizerHoldsSizer(own, other.sizer()));
    }
    wxSizer* s = sizer();
    if (wxWindow* o = other.window())
        return sizerHoldsWindow(s, o);
    return sizerHoldsSizer(s, other.sizer());
}

String TabContent::toolTipOf(const TabContent& content)
{
    if (wxWindow* w = content.window())
        return String(w->GetToolTipText());
    return String();
}

} // namespace orvo::gui::wx
