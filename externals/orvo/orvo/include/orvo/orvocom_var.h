#pragma once
// The typed scalar of the ECU definition model: a 64-bit little-endian payload and the code of
// its machine type. The integer views and the plain text form live here; arithmetic is the ECU
// core's.

#include <cstdint>
#include <cstring>

#include "orvo/orvo_string.h"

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

    /// Floats truncate toward zero through 64 bits; every other type gives the payload's low 32 bits.
    std::int32_t toInt() const;
    /// The signed 24-bit value (type Int24) of toInt, its top byte set for a negative result and
    /// cleared otherwise; the payload is the sign extension of that 32-bit word.
    Var toInt24() const;
    /// Floating types in fixed notation (trailing zeros dropped), integers in decimal by their
    /// width and signedness; empty for an undefined value.
    orvo::String toString() const;
    /// Empty text: undefined. "@<size><f|i|u>:<value>" is a typed text. Binary ("b", "0b") and
    /// hexadecimal ("$", "0x", a trailing "h") texts are unsigned, 32 bits unless the value needs
    /// 64; other numbers are doubles, integers beyond 48 bits 64-bit integers. Anything else:
    /// undefined.
    static Var fromString(const orvo::String& text);

    std::uint64_t payload = 0;
    std::uint32_t type = Undefined;
};

using Raw = Var;
using Real = Var;

} // namespace orvocom
