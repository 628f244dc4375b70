#include "orvo/orvo_colourrgba.h"

namespace orvo {

namespace {

// A whole decimal channel 0..255; larger values would wrap into a wrong colour.
bool readChannel(const String& part, std::uint8_t& value)
{
    const String t = Trim(part);
    if (t.empty() || t.length() > 3)
        return false;
    unsigned v = 0;
    for (const wchar_t ch : t) {
        if (ch < '0' || ch > '9')
            return false;
        v = v * 10 + unsigned(ch - '0');
    }
    if (v > 255)
        return false;
    value = std::uint8_t(v);
    return true;
}

String hex2(std::uint8_t v)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    String s;
    s += digits[v >> 4];
    s += digits[v & 15];
    return s;
}

} // namespace

String FormatColourText(const ColourRgba& c)
{
    if (c.alpha == 255)
        return String(L"%1, %2, %3").arg(unsigned(c.red)).arg(unsigned(c.green)).arg(unsigned(c.blue));
    return String(L"%1, %2, %3, %4").arg(unsigned(c.red)).arg(unsigned(c.green)).arg(unsigned(c.blue)).arg(unsigned(c.alpha));
}

String FormatHtmlColour(const ColourRgba& c)
{
    if (c.alpha == 255)
        return String(L"#%0%1%2").arg(hex2(c.red)).arg(hex2(c.green)).arg(hex2(c.blue));
    return String(L"#%0%1%2%3").arg(hex2(c.alpha)).arg(hex2(c.red)).arg(hex2(c.green)).arg(hex2(c.blue));
}

bool ParseHtmlColour(const String& text, ColourRgba& colour)
{
    if (text.empty() || text[0] != '#')
        return false;
    std::uint8_t pairs[4];
    int count = 0;
    for (std::size_t pos = 1; count < 4 && pos + 1 < text.length(); pos += 2) {
        const int hi = HexDigitValue(std::uint32_t(text[pos]));
        const int lo = HexDigitValue(std::uint32_t(text[pos + 1]));
        if (hi < 0 || lo < 0)
            break;
        pairs[count++] = std::uint8_t(hi << 4 | lo);
    }
    if (count == 3) {
        colour = ColourRgba{pairs[0], pairs[1], pairs[2], 255};
        return true;
    }
    if (count == 4) {
        colour = ColourRgba{pairs[1], pairs[2], pairs[3], pairs[0]};
        return true;
    }
    return false;
}

bool ParseColour(const String& text, ColourRgba& colour)
{
    if (!text.empty() && text[0] == '#')
        return ParseHtmlColour(text, colour);
    std::vector<String> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(L',', start);
        parts.push_back(text.substr(start, comma == String::npos ? String::npos : comma - start));
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    if (parts.size() < 3)
        return false;
    ColourRgba parsed = colour;
    std::uint8_t* channels[4] = {&parsed.red, &parsed.green, &parsed.blue, &parsed.alpha};
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i)
        if (!readChannel(parts[i], *channels[i]))
            return false;
    colour = parsed;
    return true;
}

} // namespace orvo
