#include "orvocom/orvocom_looseversion.h"

#include <limits>
#include <tuple>

namespace orvocom {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Digits from `at` on; false when there are none or the number does not fit.
bool readNumber(std::string_view text, std::size_t& at, unsigned long& out)
{
    const std::size_t start = at;
    unsigned long value = 0;
    for (; at < text.size() && isDigit(text[at]); ++at)
    {
        const unsigned long digit = static_cast<unsigned long>(text[at] - '0');
        if (value > (std::numeric_limits<unsigned long>::max() - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    out = value;
    return at > start;
}

} // namespace

LooseVersion::LooseVersion(std::string_view text) : m_text(text)
{
    std::size_t at = 0;
    while (at < text.size() && !isDigit(text[at]))
        ++at;
    if (!readNumber(text, at, m_major) || at >= text.size())
        return;
    m_letter = text[at++];
    if (!readNumber(text, at, m_minor) || at != text.size())
        return;
    m_valid = true;
}

bool operator<(const LooseVersion& a, const LooseVersion& b)
{
    if (!a.m_valid || !b.m_valid)
        return a.m_valid != b.m_valid ? !a.m_valid : a.m_text < b.m_text;
    return std::make_tuple(a.m_major, a.m_minor, static_cast<unsigned char>(a.m_letter)) <
           std::make_tuple(b.m_major, b.m_minor, static_cast<unsigned char>(b.m_letter));
}

} // namespace orvocom
