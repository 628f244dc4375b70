#pragma once
// Style values in pixels for one window and font: each unit's pixel factor is asked of the
// delegate once and kept (a percentage gives 0.01, a fraction of the caller's own reference).

#include <functional>
#include <string_view>

#include <wx/font.h>

#include "orvo/orvo_stylesheet.h"

class wxWindow;

namespace orvo::gui::wx {

class StyleContext
{
public:
    using Delegate = std::function<double(StyleUnit)>;

    /// Pixels per unit for the window (held) and a copy of the font; throws Exception
    /// "StyleContext unit not handled" for a unit outside the table.
    static Delegate makeDelegate(wxWindow* window, const wxFont& font);

    explicit StyleContext(Delegate delegate);

    double unitFactor(StyleUnit unit);
    /// The property's number times its unit's factor, or the default when it is not set.
    double pixels(const StyleSheet& sheet, std::string_view name, double defaultValue);
    /// The property's bare number, or the default.
    double number(const StyleSheet& sheet, std::string_view name, double defaultValue);

private:
    Delegate m_delegate;
    double m_cache[11];
};

} // namespace orvo::gui::wx
