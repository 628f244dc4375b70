#include "orvocom/orvocom_scaledconverter.h"

#include "orvocom/orvocom_vararithmetic.h"

#include <cmath>
#include <limits>

namespace orvocom {

namespace {

using C = ScalingCase;

enum class RawVariant { Floating, Signed, Unsigned };

const Var kUndefined;

template <C Case>
Var computeRawToReal(const Scaling& s, const Var& v)
{
    if constexpr (Case == C::Reciprocal) {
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

template <C Case, bool Masked, bool Round>
Var rawToReal(const Scaling& s, const Var& value)
{
    Var v = value;
    if constexpr (Masked)
        v.payload &= s.elementMask;
    v = computeRawToReal<Case>(s, v);
    if constexpr (Round)
        v = converterRound(v);
    return v;
}

template <C Case>
Var computeRealToRaw(const Scaling& s, const Var& r)
{
    if constexpr (Case == C::Reciprocal) {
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

template <C Case, RawVariant V>
Var realToRaw(const Scaling& s, const Var& r)
{
    Var w = computeRealToRaw<Case>(s, r);
    if constexpr (V == RawVariant::Signed) {
        w = converterRound(w);
    } else if constexpr (V == RawVariant::Unsigned) {
        if (w.type != Var::Undefined && w < Var(0, Var::UInt32))
            w = Var(0, Var::UInt32);
        else
            w = converterRound(w);
    }
    return applyFieldMask(clampToRawType(w, s.rawType), s.codec);
}

template <C Case>
Converter pickRawToReal(bool masked, bool round)
{
    if (masked)
        return round ? &rawToReal<Case, true, true> : &rawToReal<Case, true, false>;
    return round ? &rawToReal<Case, false, true> : &rawToReal<Case, false, false>;
}

template <C Case>
Converter pickRealToRaw(const Scaling& s)
{
    if (isFloatingType(s.rawType))
        return &realToRaw<Case, RawVariant::Floating>;
    if (s.isSigned)
        return &realToRaw<Case, RawVariant::Signed>;
    return &realToRaw<Case, RawVariant::Unsigned>;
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
    case C::Reciprocal: return pickRawToReal<C::Reciprocal>(masked, round);
    case C::ReciprocalTyped: return pickRawToReal<C::ReciprocalTyped>(masked, round);
    case C::Identity: return pickRawToReal<C::Identity>(masked, round);
    case C::IdentityDivisor: return pickRawToReal<C::IdentityDivisor>(masked, round);
    case C::Linear: return pickRawToReal<C::Linear>(masked, round);
    case C::LinearTyped: return pickRawToReal<C::LinearTyped>(masked, round);
    case C::LinearDivisor: return pickRawToReal<C::LinearDivisor>(masked, round);
    }
    return nullptr;
}

Converter selectRealToRaw(const Scaling& s)
{
    switch (scalingCase(s)) {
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
