#pragma once
// The typed scalar of the ECU definition model: a 64-bit payload and the code of its machine
// type. Raw values as ECU memory holds them, engineering values, limits and axis points all
// travel as a Var, so a value keeps its width and signedness from the ECU to the screen and back.
//
// Payloads: unsigned integers zero-extended, signed ones sign-extended to 64 bits, a float in
// the low 32 bits, a double as its bits. Type codes: the low nibble is the size in bytes; 0x80
// marks signed integers, 0x40 floating point, 0x20 communication codes, 0x10 the boolean.

#include <cstdint>
#include <cstring>

namespace orvo {
class Archive;
class String;
class Variant;
} // namespace orvo

namespace orvocom {

class Var
{
public:
    enum Type : std::uint32_t {
        Undefined = 0,
        UInt8 = 0x01,
        UInt16 = 0x02,
        UInt24 = 0x03,
        UInt32 = 0x04,
        UInt64 = 0x08,
        Bool = 0x11,
        Comm16 = 0x22,
        Comm24 = 0x23,
        Comm32 = 0x24,
        Half = 0x42,
        Float = 0x44,
        Double = 0x48,
        Int8 = 0x81,
        Int16 = 0x82,
        Int24 = 0x83,
        Int32 = 0x84,
        Int64 = 0x88,
    };

    Var() = default;
    Var(std::uint64_t payload, std::uint32_t type) : payload(payload), type(type) {}

    static Var fromDouble(double value)
    {
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return Var(bits, Double);
    }
    static Var fromFloat(float value)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return Var(bits, Float);
    }
    static Var fromInt32(std::int32_t value) { return Var(std::uint64_t(std::int64_t(value)), Int32); }
    static Var fromUInt32(std::uint32_t value) { return Var(value, UInt32); }
    static Var fromInt64(std::int64_t value) { return Var(std::uint64_t(value), Int64); }
    static Var fromUInt64(std::uint64_t value) { return Var(value, UInt64); }
    static Var fromBool(bool value) { return Var(value ? 1 : 0, Bool); }

    // Type codes.
    static constexpr unsigned size(std::uint32_t type) { return type & 0x0F; }
    static constexpr bool isFloating(std::uint32_t type) { return (type & 0x40) != 0; }
    static constexpr bool isSigned(std::uint32_t type) { return (type & 0x80) != 0; }
    static constexpr bool isComCode(std::uint32_t type) { return (type & 0x20) != 0; }
    /// "uint8" .. "int64", "cc16", "half", "undefined"; any unknown code gives "error".
    static const char* typeName(std::uint32_t type);
    /// The type's range in that type; unknown codes give 0 to 0.
    static Var maximumOf(std::uint32_t type);
    static Var minimumOf(std::uint32_t type);
    /// The element codec numbering of (type, byte-order flag); 255 for other types.
    static std::uint8_t codecIndex(std::uint32_t type, bool flag);
    /// The inverse; unused indexes give type 0 with the flag clear.
    static void codecType(std::uint8_t index, std::uint32_t& type, bool& flag);
    static Var fromCodec(std::uint8_t index, std::uint64_t payload);

    unsigned size() const { return size(type); }
    bool isFloating() const { return isFloating(type); }
    bool isSigned() const { return isSigned(type); }
    bool isComCode() const { return isComCode(type); }
    bool isUndefined() const { return type == Undefined; }
    /// NaN of a floating type; for other types true only for the undefined type.
    bool isNaN() const;
    bool isFinite() const;
    bool fitsIn48Bits() const;
    void setNaN() { *this = fromDouble(__builtin_nan("")); }

    // Numeric views (halves read as floats; floating values truncate toward zero, saturating).
    double toDouble() const;
    float toFloat() const;
    std::int64_t toInt64() const;
    /// Floats truncate toward zero through 64 bits; every other type gives the payload's low 32 bits.
    std::int32_t toInt() const;
    /// The signed 24-bit value (type Int24) of toInt, its top byte set for a negative result and
    /// cleared otherwise; the payload is the sign extension of that 32-bit word.
    Var toInt24() const;

    /// Re-types the value; narrowing wraps and nothing saturates. An undefined value has no
    /// value to convert and stays undefined (unless the target is undefined as well).
    void convertTo(std::uint32_t target);
    Var converted(std::uint32_t target) const
    {
        Var v = *this;
        v.convertTo(target);
        return v;
    }
    /// A communication code value takes the cc type of its form (2, 3, else 4 bytes) and the
    /// low 32 bits of the (truncated) value.
    void toCommType(unsigned form);

    void makeSigned();
    void negate();
    void abs();
    void shiftLeft(unsigned bits);
    void shiftRight(unsigned bits);
    /// Positive shifts left, negative right.
    void shiftBy(int bits);
    /// Floating values move by amount percent of themselves; integers by amount, saturating at
    /// the type's limits. Communication codes do not move.
    void offsetBy(std::int64_t amount);
    Var absDiff(const Var& other) const;
    /// Tries int32, uint32, int64 and uint64 in that order.
    bool narrowToInteger();

    /// a + (b - a) x t; 64-bit integer inputs are interpolated in 32.32 fixed point and limited
    /// to the result type (an extrapolated value never wraps; a NaN weight gives undefined).
    static Var interpolate(const Var& a, const Var& b, double t);
    /// (x - a) / (b - a), 0 when b equals a.
    static double fraction(const Var& x, const Var& a, const Var& b);

    // Texts.
    orvo::String toString() const;
    orvo::String format(char formatChar, int precision) const;
    /// Base 10 by signedness, 16 zero-filled to 2 digits per byte, 2 zero-filled to 8 per byte;
    /// other bases give the empty text.
    orvo::String toText(int base) const;
    orvo::String toHexText() const;
    /// "@" size "f"/"i"/"u" ":" value, or the value "undefined".
    orvo::String toTaggedText() const;
    static Var fromString(const orvo::String& text);
    static Var parseValueText(const orvo::String& text, std::uint32_t type, bool* ok);

    orvo::Variant toVariant() const;
    static Var fromVariant(const orvo::Variant& value);

    /// The payload under valueName in the archive's primitive of its type, the type code under
    /// typeName; a stored value without a type takes missingType.
    void serialize(orvo::Archive& ar, const orvo::String& valueName, const orvo::String& typeName,
                   std::uint32_t missingType = Int64);
    /// One text attribute: "undefined", an integer (int64, double when it fits in 48 bits) or a
    /// double; an empty text leaves the value unchanged.
    void serializeText(orvo::Archive& ar, const orvo::String& name);

    std::uint64_t payload = 0;
    std::uint32_t type = Undefined;
};

using Raw = Var;
using Real = Var;

// Typed arithmetic. The result starts as a: a double or float operand picks the floating
// domain, otherwise the payloads combine as 64-bit integers and the result keeps a's type
// (its payload may exceed that type's range). Integer division is signed only when both are
// signed; division by a zero integer gives 0 rather than faulting.
Var operator+(const Var& a, const Var& b);
Var operator-(const Var& a, const Var& b);
Var operator*(const Var& a, const Var& b);
Var operator/(const Var& a, const Var& b);

/// Same type: floating by value (NaN equals nothing), others by payload. Mixed: numerically
/// when either is floating, communication codes by address and form, else by payload (so int8
/// -1 equals int64 -1, but not uint32 0xFFFFFFFF).
bool operator==(const Var& a, const Var& b);
inline bool operator!=(const Var& a, const Var& b) { return !(a == b); }
bool operator==(const Var& a, std::int32_t n);
bool operator<(const Var& a, const Var& b);
bool operator>(const Var& a, const Var& b);
inline bool operator<=(const Var& a, const Var& b) { return a == b || a < b; }
inline bool operator>=(const Var& a, const Var& b) { return a == b || a > b; }

inline double toDouble(const Var& v) { return v.toDouble(); }
constexpr bool isFloatingType(std::uint32_t type) { return Var::isFloating(type); }
constexpr bool isSignedType(std::uint32_t type) { return Var::isSigned(type); }
inline Var interpolate(const Var& a, const Var& b, double t) { return Var::interpolate(a, b, t); }
inline double fraction(const Var& x, const Var& a, const Var& b) { return Var::fraction(x, a, b); }
/// A negated copy (unsigned integer types become signed).
inline Var negate(const Var& v)
{
    Var r = v;
    r.negate();
    return r;
}
float halfToFloat(std::uint16_t bits);
std::uint16_t floatToHalf(float value);

} // namespace orvocom
