#include "orvo/orvo_gui_wx_rotatedtextextent.h"

#include <wx/dc.h>
#include <wx/dcscreen.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvo::gui::wx {

void GetRotatedTextExtent(const String& text, wxDC& dc, int& width, int& height, double angleDegrees)
{
    const wxFont font = dc.GetFont().IsOk() ? dc.GetFont() : *wxSWISS_FONT;
    wxCoord w = 0, h = 0;
    dc.GetTextExtent(text, &w, &h, nullptr, nullptr, &font);
    if (angleDegrees == 0.0) {
        width = w;
        height = h;
        return;
    }
    // The toolkit turns the text itself; its extent is the box around the turned rectangle.
    const double a = angleDegrees * std::numbers::pi / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    const double xs[4] = {0.0, w * c, h * s, w * c + h * s};
    const double ys[4] = {0.0, -w * s, h * c, -w * s + h * c};
    const auto [xmin, xmax] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [ymin, ymax] = std::minmax_element(std::begin(ys), std::end(ys));
    width = int(std::lround(*xmax - *xmin));
    height = int(std::lround(*ymax - *ymin));
}

AxisTickGenMetricsWxFont::AxisTickGenMetricsWxFont(const wxFont& font) : m_font(font)
{
}

AxisTickGenMetricsWxFont::~AxisTickGenMetricsWxFont() = default;

void AxisTickGenMetricsWxFont::begin()
{
    m_dc = std::make_unique<wxScreenDC>();
    m_dc->SetFont(m_font.IsOk() ? m_font : *wxNORMAL_FONT);
}

void AxisTickGenMetricsWxFont::end()
{
    m_dc.reset();
}

AxisTextExtent AxisTickGenMetricsWxFont::textExtent(const String& text)
{
    if (!m_dc)
        return {};
    const wxSize s = m_dc->GetTextExtent(text);
    return {s.x, s.y};
}

void ConfigureAxisTickGen(AxisTickGen& ticks, int length, const wxFont& font, bool timeLabels, bool horizontal,
                          bool logScale, double min, double max)
{
    ticks.configure(length, std::make_shared<AxisTickGenMetricsWxFont>(font), timeLabels, horizontal, logScale, min, max);
}

} // namespace orvo::gui::wx
