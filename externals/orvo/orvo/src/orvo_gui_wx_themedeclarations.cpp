#include "orvo/orvo_gui_wx_themedeclarations.h"

#include <wx/settings.h>

#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_gui_wx_gradientgroup.h"

namespace orvo::gui::wx {

namespace {

struct Colour
{
    const wchar_t* text = nullptr; // a colour text, or null for a system colour
    int system = -1;
    double midpoint = 0.5;
};

Colour sys(int index, double midpoint = 0.5)
{
    return Colour{nullptr, index, midpoint};
}

struct Member
{
    const wchar_t* name;
    std::vector<Colour> stops;
    const wchar_t* invalid = nullptr;
};

std::vector<Member> predefinedTable()
{
    using C = Colour;
    return {
        {L"Black", {C{L"Black"}}},
        {L"White", {C{L"White"}}},
        {L"CharcoalDark", {C{L"CharcoalDark"}}},
        {L"CharcoalBlend", {C{L"Charcoal", -1, 0.6}, C{L"CharcoalDark"}}},
        {L"WhiteToCharcoal", {C{L"White"}, C{L"Charcoal"}}},
        {L"YellowToRed", {C{L"Yellow", -1, 0.2}, C{L"Red"}}},
        {L"RedYellowGreen", {C{L"Red"}, C{L"Yellow"}, C{L"Lime"}}},
        {L"GreenOrangeRed", {C{L"Green"}, C{L"Orange"}, C{L"Red"}}},
        {L"BlackWhite", {C{L"Black"}, C{L"White"}}},
        {L"FadedBlue", {C{L"DarkBlue"}, C{L"LightBlue"}}},
        {L"WhiteToRed", {C{L"White"}, C{L"Red"}}},
        {L"WhiteToDarkSeaGreen", {C{L"White"}, C{L"DarkSeaGreen"}}},
        {L"HueShift", {C{L"Blue"}, C{L"Cyan"}, C{L"Lime"}, C{L"Yellow"}, C{L"Red"}}},
        {L"LightHueShift", {C{L"DodgerBlue"}, C{L"LightSkyBlue"}, C{L"LightGreen"}, C{L"Khaki"}, C{L"Tomato"}}},
        {L"BlueWhiteRed", {C{L"Blue"}, C{L"White"}, C{L"Red"}}},
        {L"Temperature", {C{L"Blue"}, C{L"Cyan"}, C{L"Red"}, C{L"Orange"}, C{L"Yellow"}}},
        {L"TemperatureDark", {C{L"Black"}, C{L"Cyan"}, C{L"Red"}, C{L"Orange"}, C{L"Yellow"}}},
        {L"TemperatureLight", {C{L"Cyan"}, C{L"Red"}, C{L"Orange"}, C{L"Yellow"}}},
        {L"BlueGreenOrange", {C{L"Blue"}, C{L"Green"}, C{L"Orange"}}},
        {L"DefaultActiveCaption", {C{L"GoldenYellow"}, C{L"GoldenYellow"}}},
        {L"DefaultInactiveCaption", {sys(15), sys(15)}},
        {L"OSActiveCaption", {sys(2, 0.8), sys(27)}},
        {L"OSInactiveCaption", {sys(3, 0.8), sys(28)}},
        {L"WindowActiveCaption", {sys(2, 0.8), sys(5)}},
        {L"WindowInactiveCaption", {sys(3, 0.8), sys(5)}},
        {L"ButtonFace", {sys(15)}},
        {L"AppWorkspace", {sys(12)}},
        {L"ControlLight", {sys(22)}},
        {L"Margin", {sys(-15, 0.6), sys(15)}}, // -15: the tint of button face towards white
        {L"Sunset",
         {C{L"#364B9A"}, C{L"#4A7BB7"}, C{L"#6EA6CD"}, C{L"#98CAE1"}, C{L"#C2E4EF"}, C{L"#EAECCC"}, C{L"#FEDA8B"},
          C{L"#FDB366"}, C{L"#F67E4B"}, C{L"#DD3D2D"}, C{L"#A50026"}},
         L"#FFFFFF"},
        {L"BuRd",
         {C{L"#2166AC"}, C{L"#4393C3"}, C{L"#92C5DE"}, C{L"#D1E5F0"}, C{L"#F7F7F7"}, C{L"#FDDBC7"}, C{L"#F4A582"},
          C{L"#D6604D"}, C{L"#B2182B"}},
         L"#FFEE99"},
        {L"PRGn",
         {C{L"#762A83"}, C{L"#9970AB"}, C{L"#C2A5CF"}, C{L"#E7D4E8"}, C{L"#F7F7F7"}, C{L"#D9F0D3"}, C{L"#ACD39E"},
          C{L"#5AAE61"}, C{L"#1B7837"}},
         L"#FFEE99"},
        {L"YlOrBr",
         {C{L"#FFFFE5"}, C{L"#FFF7BC"}, C{L"#FEE391"}, C{L"#FEC44F"}, C{L"#FB9A29"}, C{L"#EC7014"}, C{L"#CC4C02"},
          C{L"#993404"}, C{L"#662506"}},
         L"#888888"},
        {L"Iridescent",
         {C{L"#FEFBE9"}, C{L"#FCF7D5"}, C{L"#F5F3C1"}, C{L"#EAF0B5"}, C{L"#DDECBF"}, C{L"#D0E7CA"}, C{L"#CDE3D2"},
          C{L"#B5DDD8"}, C{L"#A8D8DC"}, C{L"#98D2E1"}, C{L"#8DCBE4"}, C{L"#81C4E7"}, C{L"#7BBCE7"}, C{L"#7EB2E4"},
          C{L"#88A5DD"}, C{L"#9398D2"}, C{L"#9B8AC4"}, C{L"#9D7DB2"}, C{L"#9A709E"}, C{L"#903388"}, C{L"#805779"},
          C{L"#684957"}, C{L"#46353A"}},
         L"#999999"},
        {L"Incandescent",
         {C{L"#CEFFFF"}, C{L"#C6F7D6"}, C{L"#A2F49B"}, C{L"#BBE453"}, C{L"#D5CE04"}, C{L"#E7B503"}, C{L"#F19903"},
          C{L"#F6790B"}, C{L"#F94902"}, C{L"#E40515"}, C{L"#A80003"}},
         L"#999999"},
    };
}

SmartColour stopColour(const Colour& c)
{
    if (c.text) {
        SmartColour colour;
        ResolveColourText(c.text, colour);
        return colour;
    }
    if (c.system < 0)
        return TintColour(SystemColourGroup().at(-c.system), 0.5, NamedColourGroup().find(L"White"));
    return SmartColour(c.system);
}

} // namespace

void AddGradientFromStops(const SmartColour& invalidColour, const String& name, const std::vector<GradientStop>& stops,
                          GradientGroupCustomBase& group)
{
    Gradient gradient;
    gradient.setEvenStops(stops);
    gradient.setInvalidColour(invalidColour);
    group.add(new GradientSourceCustom(SmartGradient(gradient), name, &group));
}

void RegisterPredefinedGradients()
{
    GradientGroups& groups = GradientGroups::instance();
    const int added = groups.addCustom(L"Predefined");
    if (added < 0)
        return;
    auto& group = static_cast<GradientGroupCustomBase&>(*groups.at(added + 1));
    for (const Member& m : predefinedTable()) {
        std::vector<GradientStop> stops;
        for (const Colour& c : m.stops)
            stops.emplace_back(stopColour(c), c.midpoint);
        SmartColour invalid;
        if (m.invalid)
            ResolveColourText(m.invalid, invalid);
        AddGradientFromStops(invalid, m.name, stops, group);
    }
}

void DeclareSystemColour(SmartColour& colour, const String& name)
{
    if (IColourSource* member = SystemColourGroup().find(name))
        colour.setSource(member);
    colour.makeDefault();
}

void DeclareColour(SmartColour& colour, const String& text)
{
    if (text.StartsWith(L"#")) {
        ColourRgba value{0, 0, 0, 255};
        const String digits = text.Mid(1);
        const bool hex = !digits.empty() && digits.find_first_not_of(L"0123456789abcdefABCDEF") == String::npos;
        if (hex && (digits.length() == 6 || digits.length() == 8))
            ParseHtmlColour(text, value);
        colour.setColour(value);
    } else if (IColourSource* member = NamedColourGroup().find(text)) {
        colour.setSource(member);
    }
    colour.makeDefault();
}

void DeclareRgbColour(SmartColour& colour, std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    colour.setColour(ColourRgba{red, green, blue, 255});
    colour.makeDefault();
}

void DeclareColourText(const String& text, SmartColour& colour)
{
    ResolveColourText(text, colour);
    colour.makeDefault();
}

void AddPreferenceColour(SmartColour& colour, const String& name)
{
    PreferencesColourGroup().add(new ColourSourcePreference(&colour, name));
}

} // namespace orvo::gui::wx
