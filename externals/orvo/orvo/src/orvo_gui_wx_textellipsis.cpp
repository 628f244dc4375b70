#include "orvo/orvo_gui_wx_textellipsis.h"

#include <wx/dc.h>

#include "orvo/orvo_textellipsis.h"

namespace orvo::gui::wx {

namespace {

TextMeasure measureWith(wxDC& dc)
{
    return [&dc](const String& text) { return dc.GetTextExtent(text).x; };
}

} // namespace

void EllipsizeEnd(String& text, int maxWidth, wxDC& dc)
{
    orvo::EllipsizeEnd(text, maxWidth, measureWith(dc));
}

String EllipsizedEnd(const String& text, const wxSize& extent, int maxWidth, wxDC& dc)
{
    return orvo::EllipsizedEnd(text, extent.x, maxWidth, measureWith(dc));
}

String EllipsizePath(const String& path, int maxWidth, wxDC& dc)
{
    return orvo::EllipsizePath(path, maxWidth, measureWith(dc));
}

String AppendEllipsis(const String& text)
{
    return orvo::AppendEllipsis(text);
}

} // namespace orvo::gui::wx
