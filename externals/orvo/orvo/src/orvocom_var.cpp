#include "orvo/orvocom_var.h"

#include <cerrno>
#include <cmath>
#include <cwctype>
#include <limits>

#include "orvo/orvo_numbertext.h"
#include "orvo/orvo_stringarg.h"

namespace orvocom {

namespace {

// Out of range (and NaN) has no meaning to callers; saturate instead of undefined behaviour.
std::int64_t truncate64(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::max();
    if (value < -9223372036854775808.0)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(value);
}

double halfValue(std::uint16_t h)
{
    const int exponent = (h >> 10) & 0x1F;
    const int mantissa = h & 0x3FF;
    double v;
    if (exponent == 0)
        v = std::ldexp(mantissa, -24);
    else if (exponent == 31)
        v = mantissa ? std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::infinity();
    else
        v = std::ldexp(mantissa + 1024, exponent - 25);
    return (h & 0x8000) ? -v : v;
}

bool isBinaryDigit(wchar_t c)
{
    return c == L'0' || c == L'1';
}

// The number base the text is written in: 2, 16, 10, or 0 when it is no number.
int baseOf(const std::wstring& t, std::wstring& digits)
{
    if (t.size() >= 3 && t[0] == L'0' && (t[1] == L'b' || t[1] == L'B') && isBinaryDigit(t[2])) {
        digits = t.substr(2);
        return 2;
    }
    if (t.size() >= 2 && (t[0] == L'b' || t[0] == L'B') && isBinaryDigit(t[1])) {
        digits = t.substr(1);
        return 2;
    }
    if (t.size() >= 2 && t[0] == L'$') {
        digits = t.substr(1);
        return 16;
    }
    if (t.size() >= 3 && t[0] == L'0' && (t[1] == L'x' || t[1] == L'X')) {
        digits = t.substr(2);
        return 16;
    }
    if (t.size() >= 2 && (t.back() == L'h' || t.back() == L'H') && std::iswxdigit(t[0])) {
        digits = t.substr(0, t.size() - 1);
        return 16;
    }
    if (!t.empty() && (std::iswdigit(t[0]) || t[0] == L'-' || t[0] == L'.')) {
        digits = t;
        return 10;
    }
    return 0;
}

bool parseUnsignedDigits(const std::wstring& digits, int base, std::uint64_t& value)
{
    if (digits.empty())
        return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoull(digits.c_str(), &end, base);
    return errno == 0 && end == digits.c_str() + digits.size() && digits[0] != L'-' && digits[0] != L'+';
}

bool parseDouble(const std::wstring& digits, double& value)
{
    if (digits.empty())
        return false;
    wchar_t* end = nullptr;
    value = std::wcstod(digits.c_str(), &end);
    return end == digits.c_str() + digits.size();
}

// A value of the given type from its text (no base prefix handling beyond binary and hex).
Var parseValueText(const std::wstring& text, std::uint32_t type, bool& ok)
{
    ok = false;
    std::wstring digits;
    const int base = baseOf(text, digits);
    if (base == 2 || base == 16) {
        std::uint64_t u = 0;
        ok = parseUnsignedDigits(digits, base, u);
        return Var(u, type);
    }
    if (type == Var::Double || type == Var::Float) {
        double d = 0.0;
        ok = parseDouble(text, d);
        return type == Var::Double ? Var::fromDouble(d) : Var::fromFloat(float(d));
    }
    wchar_t* end = nullptr;
    errno = 0;
    if (type & 0x80) {
        const long long v = std::wcstoll(text.c_str(), &end, 10);
        ok = !text.empty() && errno == 0 && end == text.c_str() + text.size();
        return Var(std::uint64_t(v), type);
    }
    std::uint64_t u = 0;
    ok = parseUnsignedDigits(text, 10, u);
    return Var(u, type);
}

} // namespace

Var Var::fromString(const orvo::String& input)
{
    std::wstring text = input.ToStdWstring();
    while (!text.empty() && std::iswspace(text.back()))
        text.pop_back();
    while (!text.empty() && std::iswspace(text.front()))
        text.erase(text.begin());
    if (text.empty())
        return Var();
    if (text[0] == L'@') {
        if (text.size() < 4 || text[3] != L':')
            return Var();
        const wchar_t size = text[1];
        if (size != L'1' && size != L'2' && size != L'3' && size != L'4' && size != L'8')
            return Var();
        const std::uint32_t bytes = std::uint32_t(size - L'0');
        std::uint32_t type = Undefined;
        switch (text[2]) {
        case L'i':
            type = 0x80 | bytes;
            break;
        case L'u':
            type = bytes;
            break;
        case L'f':
            type = bytes == 4 ? Float : bytes == 8 ? Double : Undefined;
            break;
        default:
            break;
        }
        if (type == Undefined)
            return Var();
        bool ok = false;
        const Var v = parseValueText(text.substr(4), type, ok);
        return ok ? v : Var();
    }
    std::wstring digits;
    const int base = baseOf(text, digits);
    if (base == 2 || base == 16) {
        std::uint64_t u = 0;
        if (!parseUnsignedDigits(digits, base, u))
            return Var();
        return Var(u, u > 0xFFFFFFFFu ? UInt64 : UInt32);
    }
    double d = 0.0;
    if (base == 0 || !parseDouble(text, d) || std::isnan(d))
        return Var();
    const double limit = 281474976710656.0; // 2^48: larger whole numbers keep every digit as integers
    if (d < -(limit - 1) && d >= -9223372036854775808.0) {
        bool ok = false;
        const Var v = parseValueText(text, Int64, ok);
        return ok ? v : Var::fromDouble(d);
    }
    if (d >= limit && d < 18446744073709551616.0) {
        bool ok = false;
        const Var v = parseValueText(text, UInt64, ok);
        return ok ? v : Var::fromDouble(d);
    }
    return fromDouble(d);
}

Var Var::toInt24() const
{
    std::uint32_t word = std::uint32_t(toInt());
    word = std::int32_t(word) < 0 ? (word | 0xFF000000u) : (word & 0x00FFFFFFu);
    return Var(std::uint64_t(std::int64_t(std::int32_t(word))), Int24);
}

orvo::String Var::toString() const
{
    if (type == Undefined)
        return orvo::String();
    if (type == Double || type == Float || type == Half) {
        double d = 0.0;
        if (type == Double) {
            std::memcpy(&d, &payload, 8);
        } else if (type == Float) {
            const std::uint32_t low = std::uint32_t(payload);
            float f;
            std::memcpy(&f, &low, 4);
            d = f;
        } else {
            d = halfValue(std::uint16_t(payload));
        }
        return orvo::FormatDouble(d, 'f', -1);
    }
    const unsigned bytes = type & 0x0F;
    const unsigned bits = bytes >= 8 || bytes == 0 ? 64 : bytes * 8;
    const std::uint64_t mask = bits == 64 ? ~0ull : ((1ull << bits) - 1);
    const std::uint64_t value = payload & mask;
    orvo::String out;
    if (type & 0x80) {
        // Sign-extend from the type's width: stored payloads need not be extended already.
        const std::uint64_t sign = 1ull << (bits - 1);
        orvo::ToDecimalString(out, std::int64_t((value ^ sign) - sign));
    } else {
        orvo::String digits;
        std::uint64_t v = value;
        do {
            digits += wchar_t(L'0' + v % 10);
            v /= 10;
        } while (v != 0);
        out = orvo::String(std::wstring(digits.rbegin(), digits.rend()));
    }
    return out;
}

std::int32_t Var::toInt() const
{
    switch (type) {
    case Double: {
        double d;
        std::memcpy(&d, &payload, 8);
        return std::int32_t(std::uint32_t(std::uint64_t(truncate64(d))));
    }
    case Float: {
        const std::uint32_t low = std::uint32_t(payload);
        float f;
        std::memcpy(&f, &low, 4);
        return std::int32_t(std::uint32_t(std::uint64_t(truncate64(f))));
    }
    default:
        return std::int32_t(std::uint32_t(payload));
    }
}

} // namespace orvocom
