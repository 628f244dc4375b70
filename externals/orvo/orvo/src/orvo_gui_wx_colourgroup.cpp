#include "orvo/orvo_gui_wx_colourgroup.h"

#include "orvo/orvo_gui_wx_app.h"

namespace orvo::gui::wx {

namespace {

const wchar_t* const kSystemNames[] = {
    L"Scrollbar",      L"Desktop",       L"ActiveCaption",         L"InactiveCaption",
    L"Menu",           L"Window",        L"WindowFrame",           L"MenuText",
    L"WindowText",     L"CaptionText",   L"ActiveBorder",          L"InactiveBorder",
    L"AppWorkspace",   L"Highlight",     L"HighlightText",         L"ButtonFace",
    L"ButtonShadow",   L"GrayText",      L"ButtonText",            L"InactiveCaptionText",
    L"ButtonHighlight", L"ControlDark",  L"ControlLight",          L"InfoText",
    L"InfoBackground", L"ListBox",       L"HotLight",              L"ActiveCaptionGradient",
    L"InactiveCaptionGradient", L"MenuHighlight", L"MenuBar",
};

struct NamedRow
{
    const wchar_t* name;
    std::uint32_t rgb;
};

const NamedRow kNamedColours[] = {
    {L"AliceBlue", 0xF0F8FF},
    {L"AntiqueWhite", 0xFAEBD7},
    {L"Aqua", 0x00FFFF},
    {L"Aquamarine", 0x7FFFD4},
    {L"Azure", 0xF0FFFF},
    {L"Beige", 0xF5F5DC},
    {L"Bisque", 0xFFE4C4},
    {L"Black", 0x000000},
    {L"BlanchedAlmond", 0xFFEBCD},
    {L"Blue", 0x0000FF},
    {L"BlueViolet", 0x8A2BE2},
    {L"Brown", 0xA52A2A},
    {L"Burlywood", 0xDEB887},
    {L"CadetBlue", 0x5F9EA0},
    {L"Chartreuse", 0x7FFF00},
    {L"Chocolate", 0xD2691E},
    {L"Coral", 0xFF7F50},
    {L"CornflowerBlue", 0x6495ED},
    {L"Cornsilk", 0xFFF8DC},
    {L"Crimson", 0xDC143C},
    {L"Cyan", 0x00FFFF},
    {L"DarkBlue", 0x00008B},
    {L"DarkCyan", 0x008B8B},
    {L"DarkGoldenRod", 0xB8860B},
    {L"DarkGray", 0xA9A9A9},
    {L"DarkGreen", 0x006400},
    {L"DarkKhaki", 0xBDB76B},
    {L"DarkMagenta", 0x8B008B},
    {L"DarkOliveGreen", 0x556B2F},
    {L"DarkOrange", 0xFF8C00},
    {L"DarkOrchid", 0x9932CC},
    {L"DarkRed", 0x8B0000},
    {L"DarkSalmon", 0xE9967A},
    {L"DarkSeaGreen", 0x8FBC8B},
    {L"DarkSlateBlue", 0x483D8B},
    {L"DarkSlateGray", 0x2F4F4F},
    {L"DarkTurquoise", 0x00CED1},
    {L"DarkViolet", 0x9400D3},
    {L"DeepPink", 0xFF1493},
    {L"DeepSkyBlue", 0x00BFFF},
    {L"DimGray", 0x696969},
    {L"DodgerBlue", 0x1E90FF},
    {L"FireBrick", 0xB22222},
    {L"FloralWhite", 0xFFFAF0},
    {L"ForestGreen", 0x228B22},
    {L"Fuchsia", 0xFF00FF},
    {L"Gainsboro", 0xDCDCDC},
    {L"Charcoal", 0x2C3B3E},
    {L"CharcoalDark", 0x161D1F},
    {L"CharcoalMediumLight", 0x4A6368},
    {L"CharcoalLight", 0x618289},
    {L"GoldenYellow", 0xFDB813},
    {L"GhostWhite", 0xF8F8FF},
    {L"Gold", 0xFFD700},
    {L"GoldenRod", 0xDAA520},
    {L"Gray", 0x808080},
    {L"Green", 0x008000},
    {L"GreenYellow", 0xADFF2F},
    {L"HoneyDew", 0xF0FFF0},
    {L"HotPink", 0xFF69B4},
    {L"IndianRed", 0xCD5C5C},
    {L"Indigo", 0x4B0082},
    {L"Ivory", 0xFFFFF0},
    {L"Khaki", 0xF0E68C},
    {L"Lavender", 0xE6E6FA},
    {L"LavenderBlush", 0xFFF0F5},
    {L"Lawngreen", 0x7CFC00},
    {L"LemonChiffon", 0xFFFACD},
    {L"LightBlue", 0xADD8E6},
    {L"LightCoral", 0xF08080},
    {L"LightCyan", 0xE0FFFF},
    {L"LightGoldenRodYellow", 0xFAFAD2},
    {L"LightGreen", 0x90EE90},
    {L"LightGray", 0xD3D3D3},
    {L"LightPink", 0xFFB6C1},
    {L"LightSalmon", 0xFFA07A},
    {L"LightSeaGreen", 0x20B2AA},
    {L"LightSkyBlue", 0x87CEFA},
    {L"LightSlateGray", 0x778899},
    {L"LightSteelBlue", 0xB0C4DE},
    {L"LightYellow", 0xFFFFE0},
    {L"Lime", 0x00FF00},
    {L"LimeGreen", 0x32CD32},
    {L"Linen", 0xFAF0E6},
    {L"Magenta", 0xFF00FF},
    {L"Maroon", 0x800000},
    {L"MediumAquamarine", 0x66CDAA},
    {L"MediumBlue", 0x0000CD},
    {L"MediumOrchid", 0xBA55D3},
    {L"MediumPurple", 0x9370DB},
    {L"MediumSeaGreen", 0x3CB371},
    {L"MediumSlateBlue", 0x7B68EE},
    {L"MediumSpringGreen", 0x00FA9A},
    {L"MediumTurquoise", 0x48D1CC},
    {L"MediumVioletRed", 0xC71585},
    {L"MidnightBlue", 0x191970},
    {L"MintCream", 0xF5FFFA},
    {L"MistyRose", 0xFFE4E1},
    {L"Moccasin", 0xFFE4B5},
    {L"NavajoWhite", 0xFFDEAD},
    {L"Navy", 0x000080},
    {L"Navyblue", 0x9FAFDF},
    {L"OldLace", 0xFDF5E6},
    {L"Olive", 0x808000},
    {L"OliveDrab", 0x6B8E23},
    {L"Orange", 0xFFA500},
    {L"OrangeRed", 0xFF4500},
    {L"Orchid", 0xDA70D6},
    {L"PaleGoldenRod", 0xEEE8AA},
    {L"PaleGreen", 0x98FB98},
    {L"PaleTurquoise", 0xAFEEEE},
    {L"PaleVioletRed", 0xDB7093},
    {L"PapayaWhip", 0xFFEFD5},
    {L"PeachPuff", 0xFFDAB9},
    {L"Peru", 0xCD853F},
    {L"Pink", 0xFFC0CB},
    {L"Plum", 0xDDA0DD},
    {L"PowderBlue", 0xB0E0E6},
    {L"Purple", 0x800080},
    {L"Red", 0xFF0000},
    {L"RosyBrown", 0xBC8F8F},
    {L"RoyalBlue", 0x4169E1},
    {L"SaddleBrown", 0x8B4513},
    {L"Salmon", 0xFA8072},
    {L"SandyBrown", 0xF4A460},
    {L"SeaGreen", 0x2E8B57},
    {L"SeaShell", 0xFFF5EE},
    {L"Sienna", 0xA0522D},
    {L"Silver", 0xC0C0C0},
    {L"SkyBlue", 0x87CEEB},
    {L"SlateBlue", 0x6A5ACD},
    {L"SlateGray", 0x708090},
    {L"Snow", 0xFFFAFA},
    {L"SpringGreen", 0x00FF7F},
    {L"SteelBlue", 0x4682B4},
    {L"Tan", 0xD2B48C},
    {L"Teal", 0x008080},
    {L"Thistle", 0xD8BFD8},
    {L"Tomato", 0xFF6347},
    {L"Turquoise", 0x40E0D0},
    {L"Violet", 0xEE82EE},
    {L"Wheat", 0xF5DEB3},
    {L"White", 0xFFFFFF},
    {L"WhiteSmoke", 0xF5F5F5},
    {L"Yellow", 0xFFFF00},
    {L"YellowGreen", 0x9ACD32},
};

// Older names of five members, compared with case.
const std::pair<const wchar_t*, const wchar_t*> kCompatibilityNames[] = {
    {L"OrvoCharcoal", L"Charcoal"},
    {L"OrvoCharcoalDark", L"CharcoalDark"},
    {L"OrvoCharcoalMediumLight", L"CharcoalMediumLight"},
    {L"OrvoCharcoalLight", L"CharcoalLight"},
    {L"OrvoYellow", L"GoldenYellow"},
};

int indexByName(const ColourGroup& group, const String& name)
{
    for (int i = 0; i < group.count(); ++i)
        if (IColourSource* member = group.at(i); member && member->name().CmpNoCase(name) == 0)
            return i;
    return -1;
}

} // namespace

ColourGroup::~ColourGroup() = default;

String ColourGroup::referenceOf(const IColourSource* source) const
{
    return m_name + L"/" + (source ? source->name() : String());
}

int ColourGroup::indexOfColour(ColourRgba colour) const
{
    for (int i = 0; i < count(); ++i)
    {
        ColourRgba c{0, 0, 0, 255};
        at(i)->colour(c);
        if (c == colour)
            return i;
    }
    return -1;
}

int ColourGroup::indexOf(const String& name) const
{
    const int index = indexByName(*this, name);
    if (index >= 0 || !name.StartsWith(L"Orvo"))
        return index;
    for (const auto& [older, current] : kCompatibilityNames)
        if (name == older)
            return indexByName(*this, current);
    return -1;
}

IColourSource* ColourGroup::find(const String& name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : at(index);
}

ColourRgba ColourGroup::colourOf(const String& name) const
{
    ColourRgba c{0, 0, 0, 255};
    if (IColourSource* member = find(name))
        member->colour(c);
    return c;
}

wxColour ColourGroup::wxColourOf(const String& name) const
{
    const ColourRgba c = colourOf(name);
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

ColourGroupSystem::ColourGroupSystem() : ColourGroup(L"System")
{
    int index = 0;
    for (const wchar_t* name : kSystemNames)
        m_members.push_back(std::make_unique<ColourSourceSystem>(index++, name));
    sysColoursChanged().connect(this, &ColourGroupSystem::onSystemColoursChanged);
}

ColourGroupSystem::~ColourGroupSystem() = default;

int ColourGroupSystem::count() const
{
    return int(m_members.size());
}

IColourSource* ColourGroupSystem::at(int index) const
{
    return member(index);
}

ColourSourceSystem* ColourGroupSystem::member(int index) const
{
    return index >= 0 && index < count() ? m_members[std::size_t(index)].get() : nullptr;
}

void ColourGroupSystem::onSystemColoursChanged()
{
    for (auto& member : m_members)
        member->changed();
}

ColourGroupStatic::ColourGroupStatic() : ColourGroup(L"Named")
{
    for (const NamedRow& row : kNamedColours)
        m_members.push_back(std::make_unique<ColourSourceStatic>(
            row.name, ColourRgba{std::uint8_t(row.rgb >> 16), std::uint8_t(row.rgb >> 8), std::uint8_t(row.rgb), 255}));
}

ColourGroupStatic::~ColourGroupStatic() = default;

int ColourGroupStatic::count() const
{
    return int(m_members.size());
}

IColourSource* ColourGroupStatic::at(int index) const
{
    return index >= 0 && index < count() ? m_members[std::size_t(index)].get() : nullptr;
}

ColourGroupCustomBase::~ColourGroupCustomBase() = default;

int ColourGroupCustomBase::count() const
{
    return int(m_members.size());
}

IColourSource* ColourGroupCustomBase::at(int index) const
{
    return index >= 0 && index < count() ? m_members[std::size_t(index)].get() : nullptr;
}

void ColourGroupCustomBase::add(IColourSource* source)
{
    if (!source)
        throw Exception(L"Null pointer in 'push_back()'");
    m_members.emplace_back(source);
}

IColourSource* ColourGroupCustomBase::findBySource(const IColourSource* source) const
{
    for (const auto& member : m_members)
        if (member->source() == source)
            return member.get();
    return nullptr;
}

ColourGroupSystem& SystemColourGroup()
{
    static ColourGroupSystem group;
    return group;
}

ColourGroupStatic& NamedColourGroup()
{
    static ColourGroupStatic group;
    return group;
}

ColourGroupPreferences& PreferencesColourGroup()
{
    static ColourGroupPreferences group;
    return group;
}

ColourGroupRegistry& ColourGroupRegistry::instance()
{
    static ColourGroupRegistry registry;
    return registry;
}

int ColourGroupRegistry::count() const
{
    return 3 + int(m_more.size());
}

ColourGroup* ColourGroupRegistry::at(int index) const
{
    switch (index)
    {
    case 0:
        return &SystemColourGroup();
    case 1:
        return &NamedColourGroup();
    case 2:
        return &PreferencesColourGroup();
    default:
        return index > 2 && index < count() ? m_more[std::size_t(index - 3)] : nullptr;
    }
}

int ColourGroupRegistry::indexOf(const String& name) const
{
    for (int i = 0; i < count(); ++i)
        if (at(i)->name().CmpNoCase(name) == 0)
            return i;
    return -1;
}

ColourGroup* ColourGroupRegistry::find(const String& name) const
{
    const int index = indexOf(name);
    return index < 0 ? nullptr : at(index);
}

} // namespace orvo::gui::wx
