#include "orvo/orvo_versiontext.h"

#include <algorithm>

namespace orvo {

namespace {

bool appendTextDigit(std::int32_t& number, wchar_t ch)
{
    const std::int32_t base = number < 0 ? 0 : number;
    const std::int32_t d = std::int32_t(ch - '0');
    if (base > (INT32_MAX - d) / 10)
        return false;
    number = base * 10 + d;
    return true;
}

} // namespace

VersionText::VersionText(const String& t) : text(t)
{
    parse(t);
}

bool VersionText::parse(const String& t)
{
    text = t;
    major = -1;
    minor = -1;
    separator = 0;
    enum { Before, Major, Minor } state = Before;
    bool overflow = false;
    for (const wchar_t ch : t) {
        // The C locale's isdigit: nothing above 255 is a digit, and nothing but 0-9 below.
        const bool digit = ch >= '0' && ch <= '9';
        if (state == Before) {
            if (digit) {
                major = ch - '0';
                state = Major;
            }
        } else if (state == Major) {
            if (digit) {
                overflow |= !appendTextDigit(major, ch);
            } else {
                separator = std::uint16_t(ch);
                state = Minor;
            }
        } else if (digit) {
            overflow |= !appendTextDigit(minor, ch);
        } else {
            major = -1;
        }
    }
    if (!overflow && state == Minor && major >= 0 && minor >= 0)
        return true;
    major = -1;
    minor = -1;
    return false;
}

bool operator<(const VersionText& a, const VersionText& b)
{
    if (a.major < 0) {
        if (b.major >= 0)
            return true;
        const auto ua = ToUtf16(a.text);
        const auto ub = ToUtf16(b.text);
        return ua < ub;
    }
    if (b.major < 0)
        return false;
    if (a.major != b.major)
        return a.major < b.major;
    if (a.minor != b.minor)
        return a.minor < b.minor;
    return a.separator < b.separator;
}

} // namespace orvo
