#pragma once
// What the theme settings call at start-up: the built-in gradient group "Predefined" and small
// helpers that set a colour or build a gradient member and make the result its default, so that
// "Reset to Default" returns to it. GUI thread only.

#include <vector>

#include "orvo/orvo_gui_wx_gradient.h"

namespace orvo::gui::wx {

class GradientGroupCustomBase;

/// Adds "Predefined" with its 35 members; nothing when the group already exists.
void RegisterPredefinedGradients();
/// Evenly spread stops, wrapped in a fixed smart gradient, appended to the group.
void AddGradientFromStops(const SmartColour& invalidColour, const String& name, const std::vector<GradientStop>& stops,
                          GradientGroupCustomBase& group);
void DeclareSystemColour(SmartColour& colour, const String& name);
/// "#RRGGBB" or "#AARRGGBB" is fixed (opaque black for any other "#" text); else a Named member.
void DeclareColour(SmartColour& colour, const String& text);
void DeclareRgbColour(SmartColour& colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void DeclareColourText(const String& text, SmartColour& colour);
void AddPreferenceColour(SmartColour& colour, const String& name);

} // namespace orvo::gui::wx
