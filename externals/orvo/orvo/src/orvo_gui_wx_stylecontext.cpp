#include "orvo/orvo_gui_wx_stylecontext.h"

#include <wx/dcclient.h>
#include <wx/window.h>

#include <cmath>
#include <limits>

#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

namespace {

double textWidth(wxWindow* window, const wxFont& font, const wxString& text)
{
    wxClientDC dc(window);
    dc.SetFont(font.IsOk() ? font : window->GetFont());
    return dc.GetTextExtent(text).x;
}

} // namespace

StyleContext::Delegate StyleContext::makeDelegate(wxWindow* window, const wxFont& font)
{
    return [window, font](StyleUnit unit) -> double {
        const wxSize size = window->GetSize();
        switch (unit) {
        case StyleUnit::None:
        case StyleUnit::Px: return 1;
        case StyleUnit::Dp: return window->GetDPIScaleFactor();
        case StyleUnit::Ch: return textWidth(window, font, L"0");
        case StyleUnit::Em: return textWidth(window, font, L"\u2014");
        case StyleUnit::Rem: return textWidth(window, window->GetFont(), L"\u2014");
        case StyleUnit::Vw: return size.x / 100.0;
        case StyleUnit::Vh: return size.y / 100.0;
        case StyleUnit::Vmin: return std::min(size.x, size.y) / 100.0;
        case StyleUnit::Vmax: return std::max(size.x, size.y) / 100.0;
        case StyleUnit::Percent: return 0.01;
        }
        throw Exception(translate(String("StyleContext unit not handled")));
    };
}

StyleContext::StyleContext(Delegate delegate) : m_delegate(std::move(delegate))
{
    for (double& f : m_cache)
        f = std::numeric_limits<double>::quiet_NaN();
}

double StyleContext::unitFactor(StyleUnit unit)
{
    const auto index = static_cast<unsigned>(unit);
    if (index >= 11)
        return m_delegate(unit); // the delegate reports the unit it does not know
    if (std::isnan(m_cache[index]))
        m_cache[index] = m_delegate(unit);
    return m_cache[index];
}

double StyleContext::pixels(const StyleSheet& sheet, std::string_view name, double defaultValue)
{
    const StyleValue* v = findProperty(sheet, name);
    return v ? v->number * unitFactor(v->unit) : defaultValue;
}

double StyleContext::number(const StyleSheet& sheet, std::string_view name, double defaultValue)
{
    const StyleValue* v = findProperty(sheet, name);
    return v ? v->number : defaultValue;
}

} // namespace orvo::gui::wx
