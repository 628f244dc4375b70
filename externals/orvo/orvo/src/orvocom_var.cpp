#include "orvo/orvocom_var.h"

#include <cmath>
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

} // namespace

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
