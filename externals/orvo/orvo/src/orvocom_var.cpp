#include "orvo/orvocom_var.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvo_variant.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace orvocom {

namespace {

using Int128 = __int128;

constexpr double TwoTo63 = 9223372036854775808.0;
constexpr double TwoTo64 = 18446744073709551616.0;

// Floating to integer conversions are defined for every input: NaN gives 0 and values beyond
// the 64-bit range saturate, where a plain cast would be undefined behaviour.
std::int64_t truncateSigned(double d)
{
    if (std::isnan(d))
        return 0;
    if (d >= TwoTo63)
        return std::numeric_limits<std::int64_t>::max();
    if (d < -TwoTo63)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(d);
}

std::uint64_t truncateUnsigned(double d)
{
    if (std::isnan(d))
        return 0;
    if (d < 0)
        return std::uint64_t(truncateSigned(d));
    if (d >= TwoTo64)
        return std::numeric_limits<std::uint64_t>::max();
    return std::uint64_t(d);
}

bool isHalfOrFloat(std::uint32_t type)
{
    return type == Var::Float || type == Var::Half;
}

// The integer a value stands for: floating values truncated, integers by signedness.
Int128 integerOf(const Var& v)
{
    if (v.isFloating())
        return v.toInt64();
    return v.isSigned() ? Int128(std::int64_t(v.payload)) : Int128(v.payload);
}

std::uint64_t lowBits(std::uint64_t v, unsigned bits)
{
    return bits >= 64 ? v : v & ((std::uint64_t(1) << bits) - 1);
}

std::uint64_t signExtend(std::uint64_t v, unsigned bits)
{
    if (bits >= 64)
        return v;
    const std::uint64_t sign = std::uint64_t(1) << (bits - 1);
    v = lowBits(v, bits);
    return (v ^ sign) - sign;
}

struct Range
{
    Int128 min;
    Int128 max;
};

// Integer range of a type; false for floating and unknown codes.
bool integerRange(std::uint32_t type, Range& r)
{
    switch (type) {
    case Var::UInt8: r = {0, 0xFF}; return true;
    case Var::UInt16: case Var::Comm16: r = {0, 0xFFFF}; return true;
    case Var::UInt24: case Var::Comm24: r = {0, 0xFFFFFF}; return true;
    case Var::UInt32: case Var::Comm32: r = {0, 0xFFFFFFFFll}; return true;
    case Var::UInt64: r = {0, Int128(std::numeric_limits<std::uint64_t>::max())}; return true;
    case Var::Bool: r = {0, 1}; return true;
    case Var::Int8: r = {-128, 127}; return true;
    case Var::Int16: r = {-32768, 32767}; return true;
    case Var::Int24: r = {-8388608, 8388607}; return true;
    case Var::Int32: r = {-2147483648ll, 2147483647ll}; return true;
    case Var::Int64:
        r = {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
        return true;
    default: return false;
    }
}

// The signed/unsigned ordering rule of the typed comparisons.
int compareIntegers(const Var& a, const Var& b)
{
    const bool sa = a.isSigned(), sb = b.isSigned();
    if (!sa && !sb)
        return a.payload < b.payload ? -1 : (a.payload > b.payload ? 1 : 0);
    if (sa != sb) {
        // An unsigned operand at or above 2^63 is the greater one.
        if (!sa && (a.payload >> 63) != 0)
            return 1;
        if (!sb && (b.payload >> 63) != 0)
            return -1;
    }
    const std::int64_t x = std::int64_t(a.payload), y = std::int64_t(b.payload);
    return x < y ? -1 : (x > y ? 1 : 0);
}

enum class Op { Add, Sub, Mul, Div };

template <class T>
T applyFloating(Op op, T x, T y)
{
    switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    case Op::Mul: return x * y;
    case Op::Div: return x / y;
    }
    return x;
}

Var arithmetic(Op op, const Var& left, const Var& b)
{
    Var a = left;
    if (a.isComCode())
        a.type = a.size(); // the unsigned type of its size
    if (b.type == Var::Double)
        return Var::fromDouble(applyFloating(op, a.toDouble(), b.toDouble()));
    if (isHalfOrFloat(b.type)) {
        if (a.type == Var::Double)
            return Var::fromDouble(applyFloating(op, a.toDouble(), b.toDouble()));
        return Var::fromFloat(applyFloating(op, a.toFloat(), b.toFloat()));
    }
    if (isHalfOrFloat(a.type))
        return Var::fromFloat(applyFloating(op, a.toFloat(), b.toFloat()));
    if (a.type == Var::Double)
        return Var::fromDouble(applyFloating(op, a.toDouble(), b.toDouble()));
    // Two's complement arithmetic on the payloads; the type stays a's.
    switch (op) {
    case Op::Add: a.payload += b.payload; break;
    case Op::Sub: a.payload -= b.payload; break;
    case Op::Mul: a.payload *= b.payload; break;
    case Op::Div:
        if (b.payload == 0) {
            a.payload = 0;
        } else if (a.isSigned() && b.isSigned()) {
            const std::int64_t x = std::int64_t(a.payload), y = std::int64_t(b.payload);
            a.payload = (x == std::numeric_limits<std::int64_t>::min() && y == -1) ? a.payload : std::uint64_t(x / y);
        } else {
            a.payload /= b.payload;
        }
        break;
    }
    return a;
}

// Base detection of the class library's number texts: 2 for "0b"/"b" before a binary digit,
// 16 for "0x", "$" or a trailing "h", 10 for a leading digit or minus sign, else 0.
int detectRadix(const orvo::String& text, orvo::String& digits)
{
    const std::size_t n = text.length();
    if (n == 0)
        return 0;
    const wchar_t c0 = text[0];
    auto isBinaryDigit = [](wchar_t c) { return c == L'0' || c == L'1'; };
    if (n >= 3 && c0 == L'0' && (text[1] == L'b' || text[1] == L'B') && isBinaryDigit(text[2])) {
        digits = text.mid(2);
        return 2;
    }
    if (n >= 2 && (c0 == L'b' || c0 == L'B') && isBinaryDigit(text[1])) {
        digits = text.mid(1);
        return 2;
    }
    if (n >= 2 && c0 == L'0' && (text[1] == L'x' || text[1] == L'X')) {
        digits = text.mid(2);
        return 16;
    }
    if (c0 == L'$') {
        digits = text.mid(1);
        return 16;
    }
    if (n >= 2 && text[n - 1] == L'h') {
        digits = text.mid(0, n - 1);
        return 16;
    }
    if ((c0 >= L'0' && c0 <= L'9') || c0 == L'-') {
        digits = text;
        return 10;
    }
    return 0;
}

bool parseUnsignedDigits(const orvo::String& digits, int radix, std::uint64_t& out)
{
    if (digits.empty())
        return false;
    std::uint64_t v = 0;
    for (wchar_t c : digits) {
        const int d = orvo::HexDigitValue(std::uint32_t(c));
        if (d < 0 || d >= radix)
            return false;
        const std::uint64_t next = v * std::uint64_t(radix) + std::uint64_t(d);
        if (next / std::uint64_t(radix) != v)
            return false; // overflow
        v = next;
    }
    out = v;
    return true;
}

// The whole text must be the number: "12abc" is no value, not 12.
bool parseDouble(const orvo::String& text, double& out)
{
    const std::string t = orvo::ToUtf8(orvo::Trim(text));
    const char* first = t.data();
    const char* last = t.data() + t.size();
    if (last - first > 1 && *first == '+' && first[1] != '-')
        ++first;
    double d = 0;
    const auto [end, ec] = std::from_chars(first, last, d);
    if (first == last || ec != std::errc() || end != last)
        return false;
    out = d;
    return true;
}

bool parseSigned64(const orvo::String& text, std::int64_t& out)
{
    const orvo::String t = orvo::Trim(text);
    if (t.empty())
        return false;
    bool ok = true;
    out = orvo::StringToInt64(t, &ok, 10);
    return ok;
}

bool parseUnsigned64(const orvo::String& text, std::uint64_t& out)
{
    const orvo::String t = orvo::Trim(text);
    if (t.empty() || t[0] == L'-')
        return false;
    return parseUnsignedDigits(t, 10, out);
}

orvo::String zeroFilled(std::uint64_t v, int base, int digits)
{
    orvo::String text;
    for (int i = 0; i < digits; ++i) {
        const unsigned d = unsigned(v % unsigned(base));
        text.insert(text.begin(), wchar_t(d < 10 ? L'0' + d : L'A' + d - 10));
        v /= unsigned(base);
    }
    return text;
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
    const std::uint16_t sign = std::signbit(value) ? 0x8000 : 0;
    const float a = std::fabs(value);
    if (std::isnan(a))
        return 0x7E00;
    if (a >= 65520.0f)
        return sign | 0x7C00;
    if (a < std::ldexp(1.0f, -14))
        return sign | std::uint16_t(std::nearbyint(std::ldexp(a, 24))); // subnormal, ties to even
    int e;
    const float m = std::frexp(a, &e);
    std::uint32_t mant = std::uint32_t(std::nearbyint(std::ldexp(m, 11)));
    if (mant == 0x800) {
        mant = 0x400;
        ++e;
    }
    const std::uint32_t exp = std::uint32_t(e + 14);
    if (exp >= 31)
        return sign | 0x7C00;
    return sign | std::uint16_t((exp << 10) | (mant & 0x3FF));
}

const char* Var::typeName(std::uint32_t type)
{
    switch (type) {
    case Undefined: return "undefined";
    case UInt8: return "uint8";
    case UInt16: return "uint16";
    case UInt24: return "uint24";
    case UInt32: return "uint32";
    case UInt64: return "uint64";
    case Bool: return "bool";
    case Comm16: return "cc16";
    case Comm24: return "cc24";
    case Comm32: return "cc32";
    case Half: return "half";
    case Float: return "float";
    case Double: return "double";
    case Int8: return "int8";
    case Int16: return "int16";
    case Int24: return "int24";
    case Int32: return "int32";
    case Int64: return "int64";
    default: return "error";
    }
}

Var Var::maximumOf(std::uint32_t type)
{
    if (type == Float)
        return fromFloat(std::numeric_limits<float>::max());
    if (type == Double)
        return fromDouble(std::numeric_limits<double>::max());
    Range r;
    if (!integerRange(type, r))
        return Var(0, type);
    return Var(std::uint64_t(r.max), type);
}

Var Var::minimumOf(std::uint32_t type)
{
    if (type == Float)
        return fromFloat(-std::numeric_limits<float>::max());
    if (type == Double)
        return fromDouble(-std::numeric_limits<double>::max());
    Range r;
    if (!integerRange(type, r))
        return Var(0, type);
    return Var(std::uint64_t(r.min), type);
}

namespace {

struct CodecEntry
{
    std::uint32_t type;
    std::uint8_t withFlag;
    std::uint8_t withoutFlag;
};

constexpr CodecEntry codecTable[] = {
    {Var::Double, 33, 0},  {Var::Float, 34, 1},   {Var::UInt32, 2, 3},   {Var::Int32, 4, 5},
    {Var::UInt16, 6, 7},   {Var::Int16, 8, 9},    {Var::Int8, 10, 10},   {Var::UInt8, 11, 11},
    {Var::UInt64, 19, 20}, {Var::Int64, 21, 22},  {Var::UInt24, 23, 24}, {Var::Int24, 25, 26},
    {Var::Comm16, 30, 27}, {Var::Comm24, 31, 28}, {Var::Comm32, 32, 29}, {Var::Bool, 35, 35},
};

} // namespace

std::uint8_t Var::codecIndex(std::uint32_t type, bool flag)
{
    for (const CodecEntry& e : codecTable)
        if (e.type == type)
            return flag ? e.withFlag : e.withoutFlag;
    return 255;
}

void Var::codecType(std::uint8_t index, std::uint32_t& type, bool& flag)
{
    type = Undefined;
    flag = false;
    for (const CodecEntry& e : codecTable) {
        if (e.withoutFlag == index) {
            type = e.type;
            flag = e.withFlag == index;
            return;
        }
        if (e.withFlag == index) {
            type = e.type;
            flag = true;
            return;
        }
    }
}

Var Var::fromCodec(std::uint8_t index, std::uint64_t payload)
{
    std::uint32_t type;
    bool flag;
    codecType(index, type, flag);
    return Var(payload, type);
}

bool Var::isNaN() const
{
    if (isFloating())
        return std::isnan(toDouble());
    return type == Undefined;
}

bool Var::isFinite() const
{
    if (type == Double)
        return std::fabs(toDouble()) <= std::numeric_limits<double>::max();
    if (isHalfOrFloat(type))
        return std::fabs(toFloat()) <= std::numeric_limits<float>::max();
    return true;
}

bool Var::fitsIn48Bits() const
{
    if (isFloating())
        return true;
    const std::uint64_t magnitude =
        isSigned() && std::int64_t(payload) < 0 ? ~payload + 1 : payload;
    return magnitude < 0xFFFFFFFFFFFFull;
}

double Var::toDouble() const
{
    switch (type) {
    case Double: {
        double d;
        std::memcpy(&d, &payload, 8);
        return d;
    }
    case Float:
    case Half:
        return double(toFloat());
    default:
        return isSigned() ? double(std::int64_t(payload)) : double(payload);
    }
}

float Var::toFloat() const
{
    switch (type) {
    case Float: {
        const std::uint32_t low = std::uint32_t(payload);
        float f;
        std::memcpy(&f, &low, 4);
        return f;
    }
    case Half:
        return halfToFloat(std::uint16_t(payload));
    case Double:
        return float(toDouble());
    default:
        return isSigned() ? float(std::int64_t(payload)) : float(payload);
    }
}

std::int64_t Var::toInt64() const
{
    if (isFloating())
        return truncateSigned(toDouble());
    return std::int64_t(payload);
}

std::int32_t Var::toInt() const
{
    if (type == Double || type == Float)
        return std::int32_t(std::uint32_t(std::uint64_t(truncateSigned(toDouble()))));
    return std::int32_t(std::uint32_t(payload));
}

Var Var::toInt24() const
{
    std::uint32_t word = std::uint32_t(toInt());
    word = std::int32_t(word) < 0 ? (word | 0xFF000000u) : (word & 0x00FFFFFFu);
    return Var(std::uint64_t(std::int64_t(std::int32_t(word))), Int24);
}

void Var::convertTo(std::uint32_t target)
{
    if (type == target) {
        // Arithmetic may leave an integer payload beyond its type; converting brings it back.
        switch (target) {
        case UInt8: case UInt16: case UInt24: case UInt32: payload = lowBits(payload, 8 * size(target)); break;
        case Int8: case Int16: case Int24: case Int32: payload = signExtend(payload, 8 * size(target)); break;
        case Comm16: case Comm24: case Comm32: payload = std::uint32_t(payload); break;
        case Bool: payload = payload != 0 ? 1 : 0; break;
        default: break;
        }
        return;
    }
    if (target == Undefined) {
        type = Undefined;
        return;
    }
    if (type == Undefined)
        return;
    // The integer behind the value: floating sources truncated, integers as stored.
    auto integerBits = [this]() -> std::uint64_t {
        if (isFloating())
            return std::uint64_t(truncateSigned(toDouble()));
        return payload;
    };
    switch (target) {
    case UInt8:
    case UInt16:
    case UInt24:
    case UInt32:
        payload = lowBits(integerBits(), 8 * size(target));
        break;
    case UInt64:
        payload = isFloating() ? truncateUnsigned(toDouble()) : payload;
        break;
    case Int8:
    case Int16:
    case Int24:
    case Int32:
        payload = signExtend(integerBits(), 8 * size(target));
        break;
    case Int64:
        payload = integerBits();
        break;
    case Bool:
        payload = payload != 0 ? 1 : 0;
        break;
    case Float: {
        float f;
        if (type == Half)
            f = toFloat();
        else if (type == Double)
            f = float(toDouble());
        else
            f = isSigned() ? float(std::int64_t(payload)) : float(payload);
        payload = fromFloat(f).payload;
        break;
    }
    case Double:
        payload = fromDouble(toDouble()).payload;
        break;
    case Comm16:
    case Comm24:
    case Comm32:
        payload = std::uint32_t(integerBits());
        break;
    default:
        return; // half and unknown codes: nothing happens
    }
    type = target;
}

void Var::toCommType(unsigned form)
{
    const std::uint32_t target = form == 2 ? Comm16 : (form == 3 ? Comm24 : Comm32);
    if (isComCode()) {
        convertTo(target);
        return;
    }
    const std::uint64_t bits = isFloating() ? std::uint64_t(truncateSigned(toDouble())) : payload;
    payload = lowBits(bits, 8 * size(target));
    type = target;
}

void Var::makeSigned()
{
    if (type >= UInt8 && type <= UInt64 && type != 5 && type != 6 && type != 7)
        type |= 0x80;
}

void Var::negate()
{
    switch (type) {
    case Half: payload ^= 0x8000u; return;
    case Float: payload ^= 0x80000000u; return;
    case Double: payload ^= 0x8000000000000000ull; return;
    default: break;
    }
    makeSigned();
    payload = ~payload + 1;
}

void Var::abs()
{
    switch (type) {
    case Half: payload &= ~std::uint64_t(0x8000u); return;
    case Float: payload &= ~std::uint64_t(0x80000000u); return;
    case Double: payload &= ~0x8000000000000000ull; return;
    default: break;
    }
    if (isSigned() && std::int64_t(payload) < 0)
        payload = ~payload + 1;
}

void Var::shiftLeft(unsigned bits)
{
    payload = bits >= 64 ? 0 : payload << bits;
}

void Var::shiftRight(unsigned bits)
{
    const bool negative = isSigned() && std::int64_t(payload) < 0;
    if (bits >= 64)
        payload = negative ? ~std::uint64_t(0) : 0;
    else if (isSigned())
        payload = std::uint64_t(std::int64_t(payload) >> bits);
    else
        payload >>= bits;
}

void Var::shiftBy(int bits)
{
    if (bits > 0)
        shiftLeft(unsigned(bits));
    else if (bits < 0)
        shiftRight(unsigned(-std::int64_t(bits)));
}

void Var::offsetBy(std::int64_t amount)
{
    if (amount == 0 || isComCode() || type == Undefined)
        return;
    if (type == Double) {
        const double v = toDouble();
        *this = fromDouble(v + v / 100.0 * double(amount));
        return;
    }
    if (isHalfOrFloat(type)) {
        const float v = toFloat();
        const Var moved = fromFloat(v + v / 100.0f * float(amount));
        payload = type == Half ? floatToHalf(moved.toFloat()) : moved.payload;
        return;
    }
    Range r;
    if (!integerRange(type, r))
        return;
    const Int128 v = std::clamp(integerOf(*this) + Int128(amount), r.min, r.max);
    payload = std::uint64_t(v);
}

Var Var::absDiff(const Var& other) const
{
    if (isFloating() || other.isFloating())
        return fromDouble(std::fabs(toDouble() - other.toDouble()));
    const Int128 a = integerOf(*this), b = integerOf(other);
    const Int128 d = a > b ? a - b : b - a;
    std::uint32_t resultType;
    if (isSigned() && other.type == UInt64)
        resultType = UInt64;
    else if (size() >= other.size())
        resultType = type;
    else
        resultType = isSigned() ? Int64 : UInt64;
    return Var(std::uint64_t(d), resultType);
}

bool Var::narrowToInteger()
{
    for (std::uint32_t t : {Int32, UInt32, Int64, UInt64}) {
        const Var there = converted(t);
        const Var back = there.converted(type);
        if (back.type == type && back == *this) {
            *this = there;
            return true;
        }
    }
    return false;
}

Var Var::interpolate(const Var& a, const Var& b, double t)
{
    if (!a.isFloating() && !b.isFloating() && (a.size() > 4 || b.size() > 4)) {
        const bool isSignedResult = a.isSigned() || b.isSigned();
        const std::uint32_t resultType = isSignedResult ? Int64 : UInt64;
        if (std::isnan(t))
            return Var();
        const bool aGreater = a > b;
        const Var& base = aGreater ? b : a;
        const Var& top = aGreater ? a : b;
        const double weight = aGreater ? 1.0 - t : t;
        const Int128 lo = integerOf(base), hi = integerOf(top);
        const Int128 min = isSignedResult ? Int128(std::numeric_limits<std::int64_t>::min()) : 0;
        const Int128 max = isSignedResult ? Int128(std::numeric_limits<std::int64_t>::max())
                                          : Int128(std::numeric_limits<std::uint64_t>::max());
        if (hi == lo)
            return Var(std::uint64_t(std::clamp(lo, min, max)), resultType);
        // Far extrapolation ends at the type's limits; within them the 32.32 fixed-point product
        // stays far inside 128 bits and keeps the full 64-bit range exact where a double rounds.
        const double estimate = double(lo) + double(hi - lo) * weight;
        if (estimate >= double(max))
            return Var(std::uint64_t(max), resultType);
        if (estimate <= double(min))
            return Var(std::uint64_t(min), resultType);
        const Int128 factor = Int128(weight * 4294967296.0);
        const Int128 r = lo + (((hi - lo) * factor) >> 32);
        return Var(std::uint64_t(std::clamp(r, min, max)), resultType);
    }
    double x = a.toDouble(), y = b.toDouble();
    double scale = 1.0;
    if (y > 1e24) {
        x /= 1000.0;
        y /= 1000.0;
        scale = 1000.0;
    }
    return fromDouble((x + (y - x) * t) * scale);
}

double Var::fraction(const Var& x, const Var& a, const Var& b)
{
    if (b == a)
        return 0.0;
    if (!a.isFloating() && !b.isFloating() && (a.size() > 4 || b.size() > 4)) {
        const bool anySigned = x.isSigned() || a.isSigned() || b.isSigned();
        auto wide = [&](const Var& v) -> Int128 {
            if (v.isFloating())
                return v.toInt64();
            return anySigned ? Int128(std::int64_t(v.payload)) : Int128(v.payload);
        };
        Int128 vx = wide(x), va = wide(a), vb = wide(b);
        if (va <= -(Int128(1) << 62) && vb >= (Int128(1) << 62) - 1) {
            vx /= 2;
            va /= 2;
            vb /= 2;
        }
        Int128 num = vx - va, den = vb - va;
        if (den >= (Int128(1) << 52) || den <= -(Int128(1) << 52)) {
            num /= 4096;
            den /= 4096;
        }
        return den == 0 ? 0.0 : double(num) / double(den);
    }
    double vx = x.toDouble(), va = a.toDouble(), vb = b.toDouble();
    if (vb > 1e24) {
        vx /= 1000.0;
        va /= 1000.0;
        vb /= 1000.0;
    }
    return (vx - va) / (vb - va);
}

orvo::String Var::toString() const
{
    if (isFloating())
        return orvo::FormatDouble(toDouble(), 'f', -1);
    if (isSigned())
        return orvo::IntToString(std::int64_t(payload));
    return orvo::IntToString(std::uint64_t(payload));
}

orvo::String Var::format(char formatChar, int precision) const
{
    if (isFloating())
        return orvo::FormatDouble(toDouble(), formatChar, precision);
    return toString();
}

orvo::String Var::toText(int base) const
{
    const unsigned bytes = std::max(1u, size());
    switch (base) {
    case 10:
        return isSigned() ? orvo::IntToString(std::int64_t(payload)) : orvo::IntToString(std::uint64_t(payload));
    case 16:
        return zeroFilled(lowBits(payload, 8 * bytes), 16, int(2 * bytes));
    case 2:
        return zeroFilled(lowBits(payload, 8 * bytes), 2, int(8 * bytes));
    default:
        return orvo::String();
    }
}

orvo::String Var::toHexText() const
{
    return toText(16);
}

orvo::String Var::toTaggedText() const
{
    orvo::String text(L"@");
    text += orvo::IntToString(std::uint32_t(size()));
    text += isFloating() ? L"f" : (isSigned() ? L"i" : L"u");
    text += L":";
    text += type == Undefined ? orvo::String(L"undefined") : toString();
    return text;
}

Var Var::parseValueText(const orvo::String& text, std::uint32_t targetType, bool* ok)
{
    bool good = false;
    Var result(0, targetType);
    orvo::String digits;
    const int radix = detectRadix(text, digits);
    if (radix == 2 || radix == 16) {
        std::uint64_t v = 0;
        good = parseUnsignedDigits(digits, radix, v);
        result.payload = v;
    } else if (targetType == Double) {
        double d = 0;
        good = parseDouble(text, d);
        result = fromDouble(d);
    } else if (targetType == Float) {
        double d = 0;
        good = parseDouble(text, d);
        result = fromFloat(float(d));
    } else if (isSigned(targetType)) {
        std::int64_t v = 0;
        good = parseSigned64(text, v);
        result.payload = std::uint64_t(v);
    } else {
        std::uint64_t v = 0;
        good = parseUnsigned64(text, v);
        result.payload = v;
    }
    if (ok)
        *ok = good;
    return result;
}

Var Var::fromString(const orvo::String& text)
{
    if (text.empty())
        return Var();
    if (text[0] == L'@') {
        if (text.length() < 4 || text[3] != L':')
            return Var();
        const wchar_t sizeDigit = text[1];
        if (sizeDigit != L'1' && sizeDigit != L'2' && sizeDigit != L'3' && sizeDigit != L'4' && sizeDigit != L'8')
            return Var();
        const std::uint32_t n = std::uint32_t(sizeDigit - L'0');
        std::uint32_t t = Undefined;
        switch (wchar_t(text[2])) {
        case L'i': t = 0x80 | n; break;
        case L'u': t = n; break;
        case L'f': t = n == 4 ? Float : (n == 8 ? Double : Undefined); break;
        default: break;
        }
        const orvo::String rest = text.mid(4);
        if (rest == L"undefined")
            return Var(0, t);
        bool ok = false;
        const Var v = parseValueText(rest, t, &ok);
        return ok ? v : Var();
    }
    orvo::String digits;
    const int radix = detectRadix(text, digits);
    if (radix == 2 || radix == 16) {
        std::uint64_t v = 0;
        if (!parseUnsignedDigits(digits, radix, v))
            return Var();
        return Var(v, v > 0xFFFFFFFFull ? UInt64 : UInt32);
    }
    double d = 0;
    if (!parseDouble(text, d))
        return Var();
    // Whole numbers beyond what a double holds exactly become 64-bit integers.
    constexpr double Limit48 = 281474976710656.0; // 2^48
    if (d < -(Limit48 - 1) && std::floor(d) == d) {
        std::int64_t v = 0;
        if (parseSigned64(text, v))
            return fromInt64(v);
        return fromInt64(truncateSigned(d));
    }
    if (d >= Limit48 && std::floor(d) == d) {
        std::uint64_t v = 0;
        if (parseUnsigned64(text, v))
            return fromUInt64(v);
        return fromUInt64(truncateUnsigned(d));
    }
    return fromDouble(d);
}

orvo::Variant Var::toVariant() const
{
    switch (type) {
    case UInt8:
    case UInt16:
    case UInt24:
    case UInt32:
    case Comm16:
    case Comm24:
    case Comm32:
        return orvo::Variant(std::uint32_t(payload));
    case Int8:
    case Int16:
    case Int24:
    case Int32:
        return orvo::Variant(std::int32_t(std::uint32_t(payload)));
    case UInt64:
        return orvo::Variant(std::uint64_t(payload));
    case Int64:
        return orvo::Variant(std::int64_t(payload));
    case Bool:
        return orvo::Variant(payload != 0);
    case Float:
    case Half:
        return orvo::Variant(toFloat());
    case Double:
        return orvo::Variant(toDouble());
    default:
        return orvo::Variant::null();
    }
}

Var Var::fromVariant(const orvo::Variant& value)
{
    using T = orvo::Variant::Type;
    switch (value.type()) {
    case T::Bool: return fromBool(value.toBool());
    case T::Int:
    case T::UInt: return Var(std::uint32_t(value.toUInt()), UInt32);
    case T::Int64:
    case T::UInt64: return Var(value.toUInt64(), UInt64);
    case T::Double: return fromDouble(value.toDouble());
    case T::Float: return fromFloat(value.toFloat());
    default: return Var();
    }
}

void Var::serialize(orvo::Archive& ar, const orvo::String& valueName, const orvo::String& typeName,
                    std::uint32_t missingType)
{
    if (!ar.isStructured()) {
        // Plain streams have no attributes: type and payload travel as they are.
        ar.serialize(type);
        unsigned long long bits = payload;
        ar.serialize(bits);
        payload = bits;
        return;
    }
    std::uint32_t t = type;
    const bool hasType = orvo::serializeAttribute(ar, typeName, t);
    if (ar.isLoading())
        type = hasType ? t : missingType;
    if (type == Double) {
        double d = toDouble();
        if (orvo::serializeAttribute(ar, valueName, d) && ar.isLoading())
            payload = fromDouble(d).payload;
    } else if (isHalfOrFloat(type)) {
        float f = toFloat();
        if (orvo::serializeAttribute(ar, valueName, f) && ar.isLoading())
            payload = type == Float ? fromFloat(f).payload : floatToHalf(f);
    } else if (isSigned() || type == Undefined) {
        long long n = static_cast<long long>(payload);
        if (orvo::serializeAttribute(ar, valueName, n) && ar.isLoading())
            payload = std::uint64_t(n);
    } else {
        unsigned long long n = payload;
        if (orvo::serializeAttribute(ar, valueName, n) && ar.isLoading())
            payload = n;
    }
}

void Var::serializeText(orvo::Archive& ar, const orvo::String& name)
{
    orvo::String text = ar.isLoading() ? orvo::String() : (type == Undefined ? orvo::String(L"undefined") : toString());
    if (!orvo::serializeAttribute(ar, name, text) || !ar.isLoading() || text.empty())
        return;
    if (text == L"undefined") {
        *this = Var();
        return;
    }
    if (text.find_first_of(L".,") != orvo::String::npos) {
        double d = 0;
        if (parseDouble(text, d))
            *this = fromDouble(d);
        return;
    }
    Var v;
    if (text[0] == L'-') {
        std::int64_t n = 0;
        if (!parseSigned64(text, n))
            return;
        v = fromInt64(n);
    } else {
        std::uint64_t n = 0;
        if (!parseUnsigned64(text, n))
            return;
        v = fromInt64(std::int64_t(n));
    }
    if (v.fitsIn48Bits())
        v.convertTo(Double);
    *this = v;
}

Var operator+(const Var& a, const Var& b)
{
    return arithmetic(Op::Add, a, b);
}

Var operator-(const Var& a, const Var& b)
{
    return arithmetic(Op::Sub, a, b);
}

Var operator*(const Var& a, const Var& b)
{
    return arithmetic(Op::Mul, a, b);
}

Var operator/(const Var& a, const Var& b)
{
    return arithmetic(Op::Div, a, b);
}

bool operator==(const Var& a, const Var& b)
{
    if (a.type == b.type) {
        if (a.isFloating())
            return a.toDouble() == b.toDouble();
        return a.payload == b.payload;
    }
    if (a.isComCode()) {
        Var x = a, y = b;
        x.toCommType(a.size());
        y.toCommType(b.size());
        return x.payload == y.payload && x.type == y.type;
    }
    if (a.isFloating() || b.isFloating())
        return a.toDouble() == b.toDouble();
    return a.payload == b.payload;
}

bool operator==(const Var& a, std::int32_t n)
{
    return a == Var::fromInt32(n);
}

bool operator<(const Var& a, const Var& b)
{
    if (a.isFloating() || b.isFloating())
        return a.toDouble() < b.toDouble();
    return compareIntegers(a, b) < 0;
}

bool operator>(const Var& a, const Var& b)
{
    if (a.isFloating() || b.isFloating())
        return a.toDouble() > b.toDouble();
    return compareIntegers(a, b) > 0;
}

} // namespace orvocom
