#pragma once
// Raw-to-engineering and engineering-to-raw converters of a scaled object. One converter per
// direction is picked once from the scaling, then runs with no further decisions per value.

#include <cstdint>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_fieldcodec.h"

namespace orvocom {

/// The scaling a converter reads. Set multiplier and offset through their setters so that
/// the double copies the floating converters use stay equal to them.
class Scaling
{
public:
    void setMultiplier(const Var& v);
    void setOffset(const Var& v);
    const Var& multiplier() const { return m_multiplier; }
    const Var& offset() const { return m_offset; }
    double multiplierAsDouble() const { return m_multiplierAsDouble; }
    double offsetAsDouble() const { return m_offsetAsDouble; }

    /// A payload of 0 means no divisor.
    Var divisor;
    bool reciprocal = false;
    std::uint32_t rawType = Var::UInt32;
    bool isSigned = false;
    /// False makes raw-to-engineering conversions round to whole numbers.
    bool fractionalReal = true;
    std::uint32_t elementByteSize = 4;
    /// Lowest elementByteSize * 8 bits; ANDed into raw values by masked converters.
    std::uint64_t elementMask = 0xFFFFFFFFull;
    orvo::FieldCodec codec;

private:
    Var m_multiplier = Var::fromDouble(1.0);
    Var m_offset = Var::fromDouble(0.0);
    double m_multiplierAsDouble = 1.0;
    double m_offsetAsDouble = 0.0;
};

enum class ScalingCase { Reciprocal, ReciprocalTyped, Identity, IdentityDivisor, Linear, LinearTyped, LinearDivisor };

/// Null is "none": no specialised converter applies.
using Converter = Var (*)(const Scaling&, const Var&);

ScalingCase scalingCase(const Scaling& s);
Converter selectRawToReal(const Scaling& s, bool masked);
Converter selectRealToRaw(const Scaling& s);

/// Saturates into the raw type (none for double); the undefined value stays undefined.
Var clampToRawType(const Var& v, std::uint32_t rawType);
/// Cuts to the field and sign-extends from its sign bit.
Var applyFieldMask(const Var& v, const orvo::FieldCodec& codec);

} // namespace orvocom
