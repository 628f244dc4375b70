#include "orvocom/orvocom_vararithmetic.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace orvocom {

namespace {

enum class Domain { Double, Float, Signed, Unsigned };

Domain domainOf(const Var& a, const Var& b)
{
    if (a.type == Var::Double || b.type == Var::Double)
        return Domain::Double;
    if (isFloatingType(a.type) || isFloatingType(b.type))
        return Domain::Float;
    if (isSignedType(a.type) || isSignedType(b.type))
        return Domain::Signed;
    return Domain::Unsigned;
}

float toFloat(const Var& v)
{
    if (v.type == Var::Float) {
        const std::uint32_t low = std::uint32_t(v.payload);
        float f;
        std::memcpy(&f, &low, 4);
        return f;
    }
    if (v.type == Var::Half)
        return halfToFloat(std::uint16_t(v.payload));
    return float(toDouble(v));
}

std::int64_t asSigned(const Var& v)
{
    if (isFloatingType(v.type)) {
        const double d = toDouble(v);
        if (std::isnan(d))
            return 0;
        if (d >= 9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::max();
        if (d < -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return std::int64_t(d);
    }
    return std::int64_t(v.payload);
}

std::uint64_t asUnsigned(const Var& v)
{
    if (isFloatingType(v.type))
        return std::uint64_t(asSigned(v));
    return v.payload;
}

template <typename Op>
Var apply(const Var& a, const Var& b, Op op)
{
    switch (domainOf(a, b)) {
    case Domain::Double:
        return Var::fromDouble(op(toDouble(a), toDouble(b)));
    case Domain::Float:
        return Var::fromFloat(op(toFloat(a), toFloat(b)));
    case Domain::Signed:
        return Var(std::uint64_t(op(asSigned(a), asSigned(b))), Var::Int64);
    case Domain::Unsigned:
        break;
    }
    return Var(op(asUnsigned(a), asUnsigned(b)), Var::UInt64);
}

int compare(const Var& a, const Var& b)
{
    switch (domainOf(a, b)) {
    case Domain::Double:
    case Domain::Float: {
        const double x = toDouble(a), y = toDouble(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default: {
        // Mixed signedness compares mathematically, not by wrapped bits.
        const __int128 x = isSignedType(a.type) ? __int128(std::int64_t(a.payload)) : __int128(a.payload);
        const __int128 y = isSignedType(b.type) ? __int128(std::int64_t(b.payload)) : __int128(b.payload);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    }
}

struct Range
{
    __int128 min;
    __int128 max;
};

Range integerRange(std::uint32_t type)
{
    switch (type) {
    case Var::UInt8: return {0, 0xFF};
    case Var::UInt16: case Var::Comm16: return {0, 0xFFFF};
    case Var::UInt24: case Var::Comm24: return {0, 0xFFFFFF};
    case Var::UInt32: case Var::Comm32: return {0, 0xFFFFFFFFll};
    case Var::Bool: return {0, 1};
    case Var::Int8: return {-128, 127};
    case Var::Int16: return {-32768, 32767};
    case Var::Int24: return {-8388608, 8388607};
    case Var::Int32: return {-2147483648ll, 2147483647ll};
    case Var::Int64:
        return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
    default:
        return {0, std::numeric_limits<std::uint64_t>::max()};
    }
}

unsigned sizeOf(std::uint32_t type)
{
    return type & 0x0F;
}

} // namespace

float halfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = std::uint32_t(h & 0x8000) << 16;
    const std::uint32_t exp = (h >> 10) & 0x1F;
    const std::uint32_t mant = h & 0x3FF;
    float magnitude;
    if (exp == 0)
        magnitude = std::ldexp(float(mant), -24);
    else if (exp == 31)
        magnitude = mant ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        magnitude = std::ldexp(float(mant | 0x400), int(exp) - 25);
    return sign ? -magnitude : magnitude;
}

std::uint16_t floatToHalf(float value)
{
    std::uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    float a = std::fabs(value);
    if (std::isnan(a))
        return 0x7E00;
    if (a >= 65520.0f)
        return sign | 0x7C00;
    if (a < std::ldexp(1.0f, -14)) {
        // Subnormal: steps of 2^-24, ties to even.
        return sign | std::uint16_t(std::nearbyint(std::ldexp(a, 24)));
    }
    int e;
    const float m = std::frexp(a, &e); // a = m * 2^e, m in [0.5, 1)
    std::uint32_t mant = std::uint32_t(std::nearbyint(std::ldexp(m, 11))); // 11 significant bits
    if (mant == 0x800) {
        mant = 0x400;
        ++e;
    }
    const std::uint32_t exp = std::uint32_t(e + 14);
    if (exp >= 31)
        return sign | 0x7C00;
    return sign | std::uint16_t((exp << 10) | (mant & 0x3FF));
}

double toDouble(const Var& v)
{
    switch (v.type) {
    case Var::Double: {
        double d;
        std::memcpy(&d, &v.payload, 8);
        return d;
    }
    case Var::Float:
    case Var::Half:
        return double(toFloat(v));
    default:
        return isSignedType(v.type) ? double(std::int64_t(v.payload)) : double(v.payload);
    }
}

Var operator+(const Var& a, const Var& b)
{
    return apply(a, b, [](auto x, auto y) { return x + y; });
}

Var operator-(const Var& a, const Var& b)
{
    return apply(a, b, [](auto x, auto y) { return x - y; });
}

Var operator*(const Var& a, const Var& b)
{
    return apply(a, b, [](auto x, auto y) { return x * y; });
}

Var operator/(const Var& a, const Var& b)
{
    Var q = apply(a, b, [](auto x, auto y) {
        using T = decltype(x);
        if constexpr (std::is_integral_v<T>) {
            if (y == 0)
                return T(0);
            if constexpr (std::is_signed_v<T>) {
                if (x == std::numeric_limits<T>::min() && y == -1)
                    return x;
            }
        }
        return T(x / y);
    });
    // An integer quotient keeps the dividend's type code.
    if (!isFloatingType(q.type))
        q.type = a.type;
    return q;
}

bool operator<(const Var& a, const Var& b) { return compare(a, b) < 0; }
bool operator>(const Var& a, const Var& b) { return compare(a, b) > 0; }

bool operator==(const Var& a, const Var& b)
{
    if (isFloatingType(a.type) || isFloatingType(b.type))
        return toDouble(a) == toDouble(b);
    return a.payload == b.payload;
}

Var interpolate(const Var& a, const Var& b, double t)
{
    if (!isFloatingType(a.type) && !isFloatingType(b.type) && (sizeOf(a.type) > 4 || sizeOf(b.type) > 4)) {
        if (std::isnan(t))
            return Var();
        const bool aGreater = a > b;
        const Var& base = aGreater ? b : a;
        const Var& top = aGreater ? a : b;
        const double weight = aGreater ? 1.0 - t : t;
        const bool isSigned = isSignedType(a.type) || isSignedType(b.type);
        const __int128 lo = isSignedType(base.type) ? __int128(std::int64_t(base.payload)) : __int128(base.payload);
        const __int128 hi = isSignedType(top.type) ? __int128(std::int64_t(top.payload)) : __int128(top.payload);
        const __int128 min = isSigned ? __int128(std::numeric_limits<std::int64_t>::min()) : 0;
        const __int128 max = isSigned ? __int128(std::numeric_limits<std::int64_t>::max())
                                      : __int128(std::numeric_limits<std::uint64_t>::max());
        // Far extrapolation ends at the type's limits; within them the 32.32 fixed-point product
        // stays far inside 128 bits and keeps the full 64-bit range exact where a double rounds.
        const double estimate = double(lo) + double(hi - lo) * weight;
        if (hi == lo)
            return Var(std::uint64_t(lo), isSigned ? Var::Int64 : Var::UInt64);
        if (estimate >= double(max))
            return Var(std::uint64_t(max), isSigned ? Var::Int64 : Var::UInt64);
        if (estimate <= double(min))
            return Var(std::uint64_t(min), isSigned ? Var::Int64 : Var::UInt64);
        const __int128 factor = __int128(weight * 4294967296.0);
        __int128 r = lo + (((hi - lo) * factor) >> 32);
        r = std::clamp(r, min, max);
        return Var(std::uint64_t(r), isSigned ? Var::Int64 : Var::UInt64);
    }
    double x = toDouble(a), y = toDouble(b);
    double scale = 1.0;
    if (y > 1e24) {
        x /= 1000.0;
        y /= 1000.0;
        scale = 1000.0;
    }
    return Var::fromDouble((x + (y - x) * t) * scale);
}

double fraction(const Var& x, const Var& a, const Var& b)
{
    if (b == a)
        return 0.0;
    if (!isFloatingType(a.type) && !isFloatingType(b.type) && (sizeOf(a.type) > 4 || sizeOf(b.type) > 4)) {
        const bool isSigned = isSignedType(x.type) || isSignedType(a.type) || isSignedType(b.type);
        auto wide = [isSigned](const Var& v) {
            return isSigned ? __int128(std::int64_t(v.payload)) : __int128(v.payload);
        };
        __int128 vx = wide(x), va = wide(a), vb = wide(b);
        if (va <= -(__int128(1) << 62) && vb >= (__int128(1) << 62) - 1) {
            vx /= 2;
            va /= 2;
            vb /= 2;
        }
        __int128 num = vx - va, den = vb - va;
        if (den >= (__int128(1) << 52) || den <= -(__int128(1) << 52)) {
            num /= 4096;
            den /= 4096;
        }
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    double vx = toDouble(x), va = toDouble(a), vb = toDouble(b);
    if (vb > 1e24) {
        vx /= 1000.0;
        va /= 1000.0;
        vb /= 1000.0;
    }
    return (vx - va) / (vb - va);
}

Var negate(const Var& v)
{
    switch (v.type) {
    case Var::Half:
        return Var(v.payload ^ 0x8000u, v.type);
    case Var::Float:
        return Var(v.payload ^ 0x80000000u, v.type);
    case Var::Double:
        return Var(v.payload ^ 0x8000000000000000ull, v.type);
    default:
        break;
    }
    std::uint32_t type = v.type;
    if (type >= Var::UInt8 && type <= Var::UInt64)
        type |= 0x80;
    return Var(~v.payload + 1, type);
}

Var shiftRight(const Var& v, unsigned bits)
{
    if (isFloatingType(v.type))
        return v;
    if (bits >= 64)
        return Var(isSignedType(v.type) && std::int64_t(v.payload) < 0 ? ~std::uint64_t(0) : 0, v.type);
    if (isSignedType(v.type))
        return Var(std::uint64_t(std::int64_t(v.payload) >> bits), v.type);
    return Var(v.payload >> bits, v.type);
}

Var shiftLeft(const Var& v, unsigned bits)
{
    if (isFloatingType(v.type))
        return v;
    return Var(bits >= 64 ? 0 : v.payload << bits, v.type);
}

Var convertTo(const Var& v, std::uint32_t type)
{
    if (v.type == Var::Undefined)
        return v;
    if (type == Var::Double)
        return Var::fromDouble(toDouble(v));
    if (type == Var::Float)
        return Var::fromFloat(toFloat(v));
    if (type == Var::Half)
        return Var(floatToHalf(toFloat(v)), Var::Half);

    const Range r = integerRange(type);
    __int128 x;
    if (isFloatingType(v.type)) {
        const double d = toDouble(v);
        if (std::isnan(d))
            return Var();
        if (d <= double(r.min))
            x = r.min;
        else if (d >= double(r.max))
            x = r.max;
        else
            x = __int128(d);
    } else {
        x = isSignedType(v.type) ? __int128(std::int64_t(v.payload)) : __int128(v.payload);
    }
    if (x < r.min)
        x = r.min;
    if (x > r.max)
        x = r.max;
    // Signed values keep their 64-bit two's complement form; the field mask cuts them to width.
    return Var(std::uint64_t(x), type);
}

Var converterRound(const Var& v)
{
    switch (v.type) {
    case Var::Double:
        return Var::fromDouble(std::round(toDouble(v)));
    case Var::Float:
    case Var::Half:
        return Var::fromFloat(std::round(toFloat(v)));
    default:
        return v;
    }
}

} // namespace orvocom
