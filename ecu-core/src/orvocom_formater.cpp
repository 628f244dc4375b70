#include "orvocom/orvocom_formater.h"

#include <cmath>

namespace orvocom {

Formater::Formater(const orvo::String& text)
{
    m_valid = parse(text);
}

bool Formater::parse(const orvo::String& text)
{
    bool seenFive = false;
    bool afterPoint = false;
    const wchar_t* chars = text.wc_str();
    for (std::size_t i = 0; i < text.length(); ++i) {
        const wchar_t c = chars[i];
        switch (c) {
        case L'x':
        case L'X':
            if (i != 0)
                return false;
            m_mode = 1;
            return true;
        case L'b':
        case L'B':
            if (i != 0)
                return false;
            m_mode = 2;
            return true;
        case L'-':
            if (i != 0)
                return false;
            m_showSign = true;
            break;
        case L'.':
            if (afterPoint || seenFive)
                return false;
            m_hasPoint = true;
            afterPoint = true;
            break;
        case L'#':
        case L'9':
            if (afterPoint) {
                if (seenFive)
                    return false;
                ++m_decimals;
                m_scale *= 10;
            } else {
                const bool leading = c == L'#';
                ++m_digitCount;
                if (!leading || m_minIntegerDigits > 0)
                    ++m_minIntegerDigits;
                if (seenFive)
                    m_scale *= 0.1;
            }
            break;
        case L'0':
            if (afterPoint || seenFive)
                return false;
            ++m_digitCount;
            if (m_minIntegerDigits > 0)
                ++m_minIntegerDigits;
            m_scale *= 0.1;
            break;
        case L'5':
            if (seenFive)
                return false;
            seenFive = true;
            if (afterPoint) {
                ++m_decimals;
                m_scale *= 2;
                m_fractionMultiplier *= 5;
            } else {
                ++m_digitCount;
                if (m_minIntegerDigits > 0)
                    ++m_minIntegerDigits;
                m_scale *= 0.2;
            }
            break;
        default:
            break;
        }
    }
    return true;
}

orvo::String Formater::format(const Var& input) const
{
    if (m_mode == 1 || m_mode == 2)
        return input.toText(m_mode == 1 ? 16 : 2);
    if (m_mode != 0)
        return orvo::String(L"Error");
    if (std::fabs(m_scale) < 1e-7)
        return orvo::String(m_scale >= 0 ? L"+inf" : L"-inf");
    Var value = input;
    const bool negative = value < Var::fromInt32(0);
    if (negative)
        value = value * Var::fromInt32(-1);
    if (m_scale != 1.0)
        value = value * Var::fromDouble(m_scale);
    if (value.isFloating())
        value = value + Var::fromDouble(0.5);
    const std::int64_t n = value.toInt64();
    orvo::String text = negative ? orvo::String(L"-") : (m_showSign ? orvo::String(L"+") : orvo::String());
    // Far values and scales saturate rather than leave the 64-bit range.
    const std::int64_t integerPart = Var::fromDouble(double(n) / m_scale + 1e-5).toInt64();
    orvo::String digits = orvo::IntToString(integerPart);
    while (std::int32_t(digits.length()) < m_minIntegerDigits)
        digits.insert(0, L"0");
    text += digits;
    if (m_hasPoint) {
        const std::int64_t whole = Var::fromDouble(m_scale).toInt64();
        const std::int64_t rest = whole != 0 ? n % whole : 0;
        const std::int64_t fraction = Var::fromDouble(double(rest) * m_fractionMultiplier + 1e-5).toInt64();
        orvo::String fractionDigits = orvo::IntToString(fraction);
        while (std::int32_t(fractionDigits.length()) < m_decimals)
            fractionDigits.insert(0, L"0");
        text += L".";
        text += fractionDigits;
    }
    return text;
}

} // namespace orvocom
