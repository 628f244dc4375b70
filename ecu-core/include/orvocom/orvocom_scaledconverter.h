#pragma once
// Raw-to-engineering and engineering-to-raw converters of a scaled object. One converter per
// direction is picked once from the scaling, then runs with no further decisions per value.

#include <cstdint>

#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_axesvar.h"
#include "orvocom/orvocom_fieldcodec.h"
#include "orvocom/orvocom_functiontable.h"

namespace orvocom {

class ICalibration;

/// A conversion a scaled object lends its converters: its user scalar (scale / unscale) or the
/// channel that feeds its axis (at the empty position).
class ConversionStage
{
public:
    virtual ~ConversionStage() = default;
    virtual Var toReal(const Var& value, const AxesVar& position, const ICalibration* calibration) const = 0;
    virtual Var toRaw(const Var& value, const AxesVar& position, const ICalibration* calibration) const = 0;
    /// False once the object behind the stage is gone.
    virtual bool alive() const { return true; }
    /// Element byte size of the axis channel.
    virtual std::uint32_t elementByteSize() const { return 0; }
};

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
    /// A table used as an inverted lookup through axisChannel.
    bool invertLookup = false;
    /// Shared with the object; replaces the linear scaling when set.
    FunctionTableRef table;
    /// Stages not owned here; null when the object has none (or its user scalar is disabled).
    const ConversionStage* axisChannel = nullptr;
    const ConversionStage* userScalar = nullptr;

private:
    Var m_multiplier = Var::fromDouble(1.0);
    Var m_offset = Var::fromDouble(0.0);
    double m_multiplierAsDouble = 1.0;
    double m_offsetAsDouble = 0.0;
};

enum class ScalingCase {
    AxisChannel,
    Table,
    Reciprocal,
    ReciprocalTyped,
    Identity,
    IdentityDivisor,
    Linear,
    LinearTyped,
    LinearDivisor
};

/// Null is "none": no specialised converter applies and the general conversion must run.
using Converter = Var (*)(const Scaling&, const Var&, const AxesVar&, const ICalibration*);

ScalingCase scalingCase(const Scaling& s);
/// None when the user scalar's object is gone.
Converter selectRawToReal(const Scaling& s, bool masked);
Converter selectRealToRaw(const Scaling& s);

/// The two converters a scaled object keeps, dropped when its definition's change counter moves
/// or a scaling property changes (clear).
class ConverterCache
{
public:
    /// Empties both entries when the counter differs from the one recorded.
    void synchronise(std::int32_t changeCounter);
    void clear();
    /// Picks both when the raw-to-real entry is empty.
    void pick(const Scaling& s, bool masked);
    Converter rawToReal() const { return m_rawToReal; }
    Converter realToRaw() const { return m_realToRaw; }

private:
    Converter m_rawToReal = nullptr;
    Converter m_realToRaw = nullptr;
    std::int32_t m_changeCounter = 0;
};

/// Saturates into the raw type (none for double); the undefined value stays undefined.
Var clampToRawType(const Var& v, std::uint32_t rawType);
/// Cuts to the field and sign-extends from its sign bit.
Var applyFieldMask(const Var& v, const orvo::FieldCodec& codec);

} // namespace orvocom
