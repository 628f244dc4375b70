#include "orvocom/orvocom_scaledconverter.h"

#include "orvo/orvocom_var.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

using C = ScalingCase;

enum class RawVariant { Floating, Signed, Unsigned };

const Var kUndefined;

// Nearest whole number with halves away from zero; halves become floats, integers stay.
Var converterRound(const Var& v)
{
    switch (v.type) {
    case Var::Double:
        return Var::fromDouble(std::round(v.toDouble()));
    case Var::Float:
    case Var::Half:
        return Var::fromFloat(std::round(v.toFloat()));
    default:
        return v;
    }
}

Var shiftLeft(const Var& v, unsigned bits)
{
    Var r = v;
    if (!r.isFloating())
        r.shiftLeft(bits);
    return r;
}

Var shiftRight(const Var& v, unsigned bits)
{
    Var r = v;
    if (!r.isFloating())
        r.shiftRight(bits);
    return r;
}

// Saturating conversion into an integer type; NaN has no integer and gives the undefined value.
Var convertTo(const Var& v, std::uint32_t type)
{
    if (v.type == Var::Undefined)
        return v;
    if (type == Var::Half)
        return Var(floatToHalf(v.toFloat()), Var::Half);
    if (isFloatingType(type))
        return v.converted(type);
    if (v.isNaN())
        return Var();
    const Var lo = Var::minimumOf(type), hi = Var::maximumOf(type);
    if (v < lo)
        return lo;
    if (v > hi)
        return hi;
    return v.converted(type);
}

// Raw values of an inverted lookup are moved to the byte position of the channel's raw values.
Var alignToChannel(const Var& v, std::uint32_t own, std::uint32_t channel, bool towardsChannel)
{
    if (isFloatingType(v.type) || own == channel)
        return v;
    const bool widen = towardsChannel ? own < channel : own > channel;
    const unsigned bits = 8 * (own < channel ? channel - own : own - channel);
    return widen ? shiftLeft(v, bits) : shiftRight(v, bits);
}

template <C Case>
Var computeRawToReal(const Scaling& s, const Var& v, const ICalibration* cal)
{
    if constexpr (Case == C::AxisChannel) {
        if (!s.axisChannel)
            return v;
        return s.axisChannel->toReal(alignToChannel(v, s.elementByteSize, s.axisChannel->elementByteSize(), true),
                                     AxesVar::empty(), cal);
    } else if constexpr (Case == C::Table) {
        return s.table ? s.table->toReal(v) : v;
    } else if constexpr (Case == C::Reciprocal) {
        const double d = toDouble(v) + s.offsetAsDouble();
        if (d == 0.0)
            return kUndefined;
        return Var::fromDouble(s.multiplierAsDouble() / d);
    } else if constexpr (Case == C::ReciprocalTyped) {
        const Var sum = v + s.offset();
        if (sum.payload == 0)
            return kUndefined;
        return s.multiplier() / sum;
    } else if constexpr (Case == C::Identity) {
        return v;
    } else if constexpr (Case == C::IdentityDivisor) {
        return v / s.divisor;
    } else if constexpr (Case == C::Linear) {
        return Var::fromDouble(toDouble(v) * s.multiplierAsDouble() + s.offsetAsDouble());
    } else if constexpr (Case == C::LinearTyped) {
        return s.multiplier() * v + s.offset();
    } else {
        return (s.multiplier() * v) / s.divisor + s.offset();
    }
}

template <C Case, bool Masked, bool Round, bool WithUserScalar>
Var rawToReal(const Scaling& s, const Var& value, const AxesVar& position, const ICalibration* cal)
{
    Var v = value;
    if constexpr (Masked)
        v.payload &= s.elementMask;
    v = computeRawToReal<Case>(s, v, cal);
    if constexpr (WithUserScalar) {
        if (s.userScalar && s.userScalar->alive())
            v = s.userScalar->toReal(v, position, cal);
    }
    if constexpr (Round)
        v = converterRound(v);
    return v;
}

template <C Case>
Var computeRealToRaw(const Scaling& s, const Var& r, const ICalibration* cal)
{
    if constexpr (Case == C::AxisChannel) {
        if (!s.axisChannel)
            return r;
        return alignToChannel(s.axisChannel->toRaw(r, AxesVar::empty(), cal), s.elementByteSize,
                              s.axisChannel->elementByteSize(), false);
    } else if constexpr (Case == C::Table) {
        return s.table ? s.table->toRaw(r) : r;
    } else if constexpr (Case == C::Reciprocal) {
        if (r.payload == 0)
            return kUndefined;
        double w = s.multiplierAsDouble() / toDouble(r) - s.offsetAsDouble();
        if (!isFloatingType(s.rawType))
            w = std::round(w);
        return Var::fromDouble(w);
    } else if constexpr (Case == C::ReciprocalTyped) {
        if (r.payload == 0)
            return kUndefined;
        const Var w = s.multiplier() / r - s.offset();
        return isFloatingType(s.rawType) ? w : converterRound(w);
    } else if constexpr (Case == C::Identity) {
        return r;
    } else if constexpr (Case == C::IdentityDivisor) {
        return r * s.divisor;
    } else if constexpr (Case == C::Linear) {
        return Var::fromDouble((toDouble(r) - s.offsetAsDouble()) / s.multiplierAsDouble());
    } else if constexpr (Case == C::LinearTyped) {
        return (r - s.offset()) / s.multiplier();
    } else {
        return ((r - s.offset()) * s.divisor) / s.multiplier();
    }
}

template <C Case, RawVariant V, bool WithUserScalar>
Var realToRaw(const Scaling& s, const Var& real, const AxesVar& position, const ICalibration* cal)
{
    Var r = real;
    if constexpr (WithUserScalar)
        r = s.userScalar->toRaw(r, position, cal);
    Var w = computeRealToRaw<Case>(s, r, cal);
    if constexpr (Case == C::AxisChannel || Case == C::Table) {
    } else if constexpr (V == RawVariant::Signed) {
        w = converterRound(w);
    } else if constexpr (V == RawVariant::Unsigned) {
        if (w.type != Var::Undefined && w < Var(0, Var::UInt32))
            w = Var(0, Var::UInt32);
        else
            w = converterRound(w);
    }
    return applyFieldMask(clampToRawType(w, s.rawType), s.codec);
}

template <C Case, bool U>
Converter pickRawToReal(bool masked, bool round)
{
    if (masked)
        return round ? &rawToReal<Case, true, true, U> : &rawToReal<Case, true, false, U>;
    return round ? &rawToReal<Case, false, true, U> : &rawToReal<Case, false, false, U>;
}

template <C Case>
Converter pickRawToReal(const Scaling& s, bool masked, bool round)
{
    if (!s.userScalar)
        return pickRawToReal<Case, false>(masked, round);
    if (!s.userScalar->alive())
        return nullptr;
    return pickRawToReal<Case, true>(masked, round);
}

template <C Case, bool U>
Converter pickRealToRaw(const Scaling& s)
{
    if constexpr (Case == C::AxisChannel || Case == C::Table)
        return &realToRaw<Case, RawVariant::Floating, U>;
    if (isFloatingType(s.rawType))
        return &realToRaw<Case, RawVariant::Floating, U>;
    if (s.isSigned)
        return &realToRaw<Case, RawVariant::Signed, U>;
    return &realToRaw<Case, RawVariant::Unsigned, U>;
}

template <C Case>
Converter pickRealToRaw(const Scaling& s)
{
    if (!s.userScalar)
        return pickRealToRaw<Case, false>(s);
    if (!s.userScalar->alive())
        return nullptr;
    return pickRealToRaw<Case, true>(s);
}

} // namespace

void Scaling::setMultiplier(const Var& v)
{
    m_multiplier = v;
    m_multiplierAsDouble = toDouble(v);
}

void Scaling::setOffset(const Var& v)
{
    m_offset = v;
    m_offsetAsDouble = toDouble(v);
}

ScalingCase scalingCase(const Scaling& s)
{
    if (s.invertLookup)
        return C::AxisChannel;
    if (s.table)
        return C::Table;
    const bool floating = isFloatingType(s.multiplier().type) && isFloatingType(s.offset().type);
    if (s.reciprocal)
        return floating ? C::Reciprocal : C::ReciprocalTyped;
    // NaN compares unequal, so a NaN multiplier is never the identity.
    if (toDouble(s.multiplier()) == 1.0 && s.offset().payload == 0)
        return s.divisor.payload != 0 ? C::IdentityDivisor : C::Identity;
    if (s.divisor.payload != 0)
        return C::LinearDivisor;
    return floating ? C::Linear : C::LinearTyped;
}

Converter selectRawToReal(const Scaling& s, bool masked)
{
    const bool round = !s.fractionalReal;
    switch (scalingCase(s)) {
    case C::AxisChannel: return pickRawToReal<C::AxisChannel>(s, masked, round);
    case C::Table: return pickRawToReal<C::Table>(s, masked, round);
    case C::Reciprocal: return pickRawToReal<C::Reciprocal>(s, masked, round);
    case C::ReciprocalTyped: return pickRawToReal<C::ReciprocalTyped>(s, masked, round);
    case C::Identity: return pickRawToReal<C::Identity>(s, masked, round);
    case C::IdentityDivisor: return pickRawToReal<C::IdentityDivisor>(s, masked, round);
    case C::Linear: return pickRawToReal<C::Linear>(s, masked, round);
    case C::LinearTyped: return pickRawToReal<C::LinearTyped>(s, masked, round);
    case C::LinearDivisor: return pickRawToReal<C::LinearDivisor>(s, masked, round);
    }
    return nullptr;
}

Converter selectRealToRaw(const Scaling& s)
{
    switch (scalingCase(s)) {
    case C::AxisChannel: return pickRealToRaw<C::AxisChannel>(s);
    case C::Table: return pickRealToRaw<C::Table>(s);
    case C::Reciprocal: return pickRealToRaw<C::Reciprocal>(s);
    case C::ReciprocalTyped: return pickRealToRaw<C::ReciprocalTyped>(s);
    case C::Identity: return pickRealToRaw<C::Identity>(s);
    case C::IdentityDivisor: return pickRealToRaw<C::IdentityDivisor>(s);
    case C::Linear: return pickRealToRaw<C::Linear>(s);
    case C::LinearTyped: return pickRealToRaw<C::LinearTyped>(s);
    case C::LinearDivisor: return pickRealToRaw<C::LinearDivisor>(s);
    }
    return nullptr;
}

void ConverterCache::synchronise(std::int32_t changeCounter)
{
    if (changeCounter != m_changeCounter) {
        m_changeCounter = changeCounter;
        clear();
    }
}

void ConverterCache::clear()
{
    m_rawToReal = nullptr;
    m_realToRaw = nullptr;
}

void ConverterCache::pick(const Scaling& s, bool masked)
{
    if (m_rawToReal)
        return;
    m_rawToReal = selectRawToReal(s, masked);
    m_realToRaw = selectRealToRaw(s);
}

Var clampToRawType(const Var& v, std::uint32_t rawType)
{
    if (v.type == Var::Undefined || rawType == Var::Double)
        return v.type == Var::Undefined ? v : convertTo(v, Var::Double);
    if (rawType == Var::Float || rawType == Var::Half) {
        const double limit = rawType == Var::Float ? double(std::numeric_limits<float>::max()) : 65504.0;
        const double d = toDouble(v);
        if (d > limit)
            return convertTo(Var::fromDouble(limit), rawType);
        if (d < -limit)
            return convertTo(Var::fromDouble(-limit), rawType);
        return convertTo(v, rawType);
    }
    // Integer targets saturate inside convertTo.
    return convertTo(v, rawType);
}

Var applyFieldMask(const Var& v, const orvo::FieldCodec& codec)
{
    Var out = v;
    out.payload &= codec.mask();
    const std::uint64_t t = out.payload & codec.signBit();
    out.payload |= ~t + 1;
    return out;
}

} // namespace orvocom
