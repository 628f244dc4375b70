#include "orvocom/orvocom_comtype.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_stringtoint.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_ecudefextension.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_formater.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_limitscan.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_pinmodel.h"
#include "orvocom/orvocom_rationalfunction.h"
#include "orvocom/orvocom_userscalar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvocom {

namespace {

// Nearest whole number, halves away from zero, keeping a floating type; a half becomes a float.
Var roundReal(const Var& v)
{
    auto round = [](double x) { return x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5); };
    switch (v.type) {
    case Var::Double: return Var::fromDouble(round(v.toDouble()));
    case Var::Float:
    case Var::Half: return Var::fromFloat(float(round(double(v.toFloat()))));
    default: return v;
    }
}

std::uint32_t unsignedTypeOf(std::uint32_t size)
{
    switch (size) {
    case 1: return Var::UInt8;
    case 2: return Var::UInt16;
    case 3: return Var::UInt24;
    case 4: return Var::UInt32;
    default: return Var::UInt64;
    }
}

std::uint64_t lowBytesMask(std::uint32_t bytes)
{
    return bytes >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * bytes)) - 1;
}

bool isRadixLiteral(const orvo::String& text)
{
    const std::size_t n = text.length();
    if (n == 0)
        return false;
    const wchar_t* c = text.wc_str();
    auto bit = [](wchar_t ch) { return ch == L'0' || ch == L'1'; };
    if (n >= 3 && c[0] == L'0' && (c[1] == L'b' || c[1] == L'B') && bit(c[2]))
        return true;
    if (n >= 2 && (c[0] == L'b' || c[0] == L'B') && bit(c[1]))
        return true;
    if (n >= 2 && c[0] == L'0' && (c[1] == L'x' || c[1] == L'X'))
        return true;
    if (c[0] == L'$')
        return true;
    return n >= 2 && c[n - 1] == L'h';
}

void moveByte(KivArchive& ar, bool& value)
{
    std::uint8_t b = value ? 1 : 0;
    ar.moveBytes(&b, 1);
    if (ar.isLoading())
        value = b != 0;
}

// The limit scans' view of an object.
class ScanSubject : public LimitScanSubject
{
public:
    explicit ScanSubject(const ComType& object) : m_object(object) {}
    std::int32_t axisPointCount(std::int32_t axis, ICalibration* cal) const override
    {
        const MetaObject* a = m_object.getAxis(axis, cal);
        return a ? a->getElementCount(cal) : 0;
    }
    Var rawToReal(const Var& raw, const Axes& position, ICalibration* cal) const override
    {
        return m_object.rawToReal(raw, position, cal);
    }
    Var elementMaximumReal(const Axes& position, ICalibration* cal) const override;
    Var elementMinimumReal(const Axes& position, ICalibration* cal) const override;

private:
    const ComType& m_object;
};

} // namespace

// The routines picked for the bound calibration: one per scaling case, with the enumeration
// mask, the user scalar and the rounding decided when they are picked.
struct ComTypeRoutines
{
    enum class Case { Linked, Table, Reciprocal, Identity, IdentityDivisor, Linear, LinearDivisor };

    template <Case C>
    static Var scale(const ComType& o, const Var& v, ICalibration* cal)
    {
        if constexpr (C == Case::Linked) {
            const MetaObject* channel = o.getAxisChannel(0, cal);
            if (!channel)
                return v;
            return channel->rawToReal(o.shiftToChannel(v, *channel, true), Axes::empty(), cal);
        } else if constexpr (C == Case::Table) {
            return o.m_functionTable->rawToReal(v);
        } else if constexpr (C == Case::Reciprocal) {
            const Var t = v + o.m_offset;
            if (t == 0)
                return Var();
            return o.m_multiplier / t;
        } else if constexpr (C == Case::Identity) {
            return v;
        } else if constexpr (C == Case::IdentityDivisor) {
            return v / o.m_denominator;
        } else if constexpr (C == Case::Linear) {
            return v * o.m_multiplier + o.m_offset;
        } else {
            return (v * o.m_multiplier) / o.m_denominator + o.m_offset;
        }
    }

    template <Case C, bool Masked, bool WithScalar, bool Round>
    static Var rawToReal(const ComType& o, const Var& value, const Axes& axes, ICalibration* cal)
    {
        Var v = value;
        if constexpr (Masked)
            v.payload &= o.m_enumerationMask;
        Var r = scale<C>(o, v, cal);
        if constexpr (WithScalar) {
            if (UserScalar* us = o.activeUserScalar(cal))
                r = us->forward(r, axes, cal);
        }
        if constexpr (Round) {
            if (r.isFloating())
                r = roundReal(r);
        }
        return r;
    }

    template <Case C>
    static Var unscale(const ComType& o, const Var& v, ICalibration* cal)
    {
        if constexpr (C == Case::Linked) {
            const MetaObject* channel = o.getAxisChannel(0, cal);
            if (!channel)
                return v;
            return o.shiftToChannel(channel->realToRaw(v, Axes::empty(), cal), *channel, false);
        } else if constexpr (C == Case::Table) {
            return o.m_functionTable->realToRaw(v);
        } else if constexpr (C == Case::Reciprocal) {
            if (v.payload == 0)
                return Var();
            return o.m_multiplier / v - o.m_offset;
        } else if constexpr (C == Case::Identity) {
            return v;
        } else if constexpr (C == Case::IdentityDivisor) {
            return v * o.m_denominator;
        } else if constexpr (C == Case::Linear) {
            return (v - o.m_offset) / o.m_multiplier;
        } else {
            return ((v - o.m_offset) * o.m_denominator) / o.m_multiplier;
        }
    }

    enum class Post { None, Floating, Signed, Unsigned };

    template <Case C, bool WithScalar, Post P>
    static Var realToRaw(const ComType& o, const Var& value, const Axes& axes, ICalibration* cal)
    {
        Var v = value;
        if constexpr (WithScalar) {
            if (UserScalar* us = o.activeUserScalar(cal))
                v = us->inverse(v, axes, cal);
        }
        Var raw = unscale<C>(o, v, cal);
        if constexpr (P == Post::Unsigned) {
            if (!raw.isUndefined() && raw < Var::fromInt32(0))
                raw = Var::fromUInt32(0);
        }
        if constexpr (P == Post::Signed || P == Post::Unsigned)
            raw = roundReal(raw);
        return o.finishRaw(raw);
    }

    static Case caseOf(const ComType& o, ICalibration* cal)
    {
        if (o.usesLinkedConversion(cal))
            return Case::Linked;
        if (o.m_functionTable)
            return Case::Table;
        if (o.m_reciprocal)
            return Case::Reciprocal;
        const bool hasDenominator = o.m_denominator.payload != 0;
        if (o.m_multiplier.toDouble() == 1.0 && o.m_offset.payload == 0)
            return hasDenominator ? Case::IdentityDivisor : Case::Identity;
        return hasDenominator ? Case::LinearDivisor : Case::Linear;
    }

    template <Case C>
    static ComType::RawToRealRoutine pickRawToReal(bool masked, bool withScalar, bool round)
    {
        const int key = (masked ? 4 : 0) | (withScalar ? 2 : 0) | (round ? 1 : 0);
        switch (key) {
        case 0: return &rawToReal<C, false, false, false>;
        case 1: return &rawToReal<C, false, false, true>;
        case 2: return &rawToReal<C, false, true, false>;
        case 3: return &rawToReal<C, false, true, true>;
        case 4: return &rawToReal<C, true, false, false>;
        case 5: return &rawToReal<C, true, false, true>;
        case 6: return &rawToReal<C, true, true, false>;
        default: return &rawToReal<C, true, true, true>;
        }
    }

    template <Case C>
    static ComType::RealToRawRoutine pickRealToRaw(bool withScalar, Post post)
    {
        switch (post) {
        case Post::None: return withScalar ? &realToRaw<C, true, Post::None> : &realToRaw<C, false, Post::None>;
        case Post::Floating:
            return withScalar ? &realToRaw<C, true, Post::Floating> : &realToRaw<C, false, Post::Floating>;
        case Post::Signed: return withScalar ? &realToRaw<C, true, Post::Signed> : &realToRaw<C, false, Post::Signed>;
        default: return withScalar ? &realToRaw<C, true, Post::Unsigned> : &realToRaw<C, false, Post::Unsigned>;
        }
    }

    template <Case C>
    static void pick(const ComType& o, bool masked, bool withScalar, bool round, Post post)
    {
        o.m_rawToRealRoutine = pickRawToReal<C>(masked, withScalar, round);
        o.m_realToRawRoutine = pickRealToRaw<C>(withScalar, post);
    }
};

ComType::ComType(Kiv* kiv) : EcuObject(kiv)
{
}

ComType::ComType(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef) : EcuObject(kiv, name, dataRef)
{
}

ComType::ComType(const ComType& other)
    : EcuObject(other), m_format(other.m_format ? std::make_unique<Formater>(other.m_formatText) : nullptr),
      m_pointedObject(other.m_pointedObject), m_directUserScalar(other.m_directUserScalar),
      m_cachedUserScalar(other.m_cachedUserScalar), m_units(other.m_units), m_multiplier(other.m_multiplier),
      m_offset(other.m_offset), m_denominator(other.m_denominator), m_multiplierAsDouble(other.m_multiplierAsDouble),
      m_offsetAsDouble(other.m_offsetAsDouble), m_hasMask(other.m_hasMask), m_fractional(other.m_fractional),
      m_displayFormat(other.m_displayFormat),
      m_functionTable(other.m_functionTable ? new FunctionTable(*other.m_functionTable) : nullptr),
      m_storedMaximum(other.m_storedMaximum), m_storedMinimum(other.m_storedMinimum),
      m_hasUserScalarIndex(other.m_hasUserScalarIndex), m_userScalarIndex(other.m_userScalarIndex),
      m_enumerationIndex(other.m_enumerationIndex), m_reciprocal(other.m_reciprocal), m_isPointer(other.m_isPointer),
      m_hasFormat(other.m_hasFormat), m_formatText(other.m_formatText), m_switchInput(other.m_switchInput),
      m_pwmSelect(other.m_pwmSelect), m_a2dInput(other.m_a2dInput), m_outputPin(other.m_outputPin)
{
}

ComType::~ComType() = default;

int ComType::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<ComType>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

void ComType::forgetRoutines() const
{
    m_rawToRealRoutine = nullptr;
    m_realToRawRoutine = nullptr;
}

void ComType::refreshConversionCache() const
{
    const std::int32_t counter = getKiv() ? getKiv()->changeCounter() : 0;
    if (counter != m_changeCounterSeen) {
        m_changeCounterSeen = counter;
        forgetRoutines();
    }
}

bool ComType::routinesApply(ICalibration* cal) const
{
    ICalibration* bound = getCalibration();
    return bound && (cal == nullptr || cal == bound);
}

UserScalar* ComType::activeUserScalar(ICalibration* cal) const
{
    UserScalar* us = getUserScalar(cal);
    return us && us->isActive() ? us : nullptr;
}

void ComType::pickRoutines() const
{
    using R = ComTypeRoutines;
    ICalibration* cal = getCalibration();
    UserScalar* us = getUserScalar(cal);
    if (us && !us->isActive())
        us = nullptr;
    const bool masked = m_enumerationIndex >= 0 && getEnumeration(cal) && !isSigned(cal);
    m_enumerationMask = masked ? lowBytesMask(std::min<std::uint32_t>(elementSize(), 4)) : ~std::uint64_t(0);
    const bool round = !isFractional(cal);
    const std::uint32_t rawType = getRawType(cal);
    const R::Case c = R::caseOf(*this, cal);
    R::Post post = R::Post::None;
    if (c != R::Case::Linked && c != R::Case::Table) {
        if (Var::isFloating(rawType))
            post = R::Post::Floating;
        else
            post = isSigned(cal) ? R::Post::Signed : R::Post::Unsigned;
    }
    switch (c) {
    case R::Case::Linked: R::pick<R::Case::Linked>(*this, masked, us != nullptr, round, post); break;
    case R::Case::Table: R::pick<R::Case::Table>(*this, masked, us != nullptr, round, post); break;
    case R::Case::Reciprocal: R::pick<R::Case::Reciprocal>(*this, masked, us != nullptr, round, post); break;
    case R::Case::Identity: R::pick<R::Case::Identity>(*this, masked, us != nullptr, round, post); break;
    case R::Case::IdentityDivisor:
        R::pick<R::Case::IdentityDivisor>(*this, masked, us != nullptr, round, post);
        break;
    case R::Case::Linear: R::pick<R::Case::Linear>(*this, masked, us != nullptr, round, post); break;
    case R::Case::LinearDivisor: R::pick<R::Case::LinearDivisor>(*this, masked, us != nullptr, round, post); break;
    }
}

Var ComType::shiftToChannel(const Var& v, const MetaObject& channel, bool towardsChannel) const
{
    if (v.isFloating())
        return v;
    const std::uint32_t own = elementSize();
    const std::uint32_t other = channel.getComCode().size;
    if (own == other)
        return v;
    Var r = v;
    const unsigned bits = 8 * (own < other ? other - own : own - other);
    // Towards the channel a smaller object moves up to the channel's width; back it moves down.
    const bool up = towardsChannel ? own < other : own > other;
    if (up)
        r.shiftLeft(bits);
    else
        r.shiftRight(bits);
    return r;
}

Var ComType::finishRaw(const Var& raw) const
{
    if (raw.isUndefined())
        return raw;
    const std::uint32_t rawType = getRawType(nullptr);
    Var r = raw;
    if (rawType != Var::Double) {
        const Var maximum = Var::maximumOf(rawType);
        const Var minimum = Var::minimumOf(rawType);
        if (r > maximum)
            r = maximum;
        else if (r < minimum)
            r = minimum;
    }
    r.convertTo(rawType);
    return applyMask(r);
}

Var ComType::rawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    // A value that could not be read has no engineering value.
    if (raw.isUndefined())
        return raw;
    const Var v = raw.converted(getRawType(cal));
    refreshConversionCache();
    if (routinesApply(cal)) {
        if (!m_rawToRealRoutine)
            pickRoutines();
        return m_rawToRealRoutine(*this, v, axes, cal);
    }
    return generalRawToReal(v, axes, cal);
}

Var ComType::generalRawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    Var v = raw;
    if (m_enumerationIndex >= 0 && getEnumeration(cal) && !isSigned(cal))
        v.payload &= lowBytesMask(std::min<std::uint32_t>(elementSize(), 4));
    Var r;
    if (usesLinkedConversion(cal)) {
        const MetaObject* channel = getAxisChannel(0, cal);
        r = channel ? channel->rawToReal(shiftToChannel(v, *channel, true), Axes::empty(), cal) : v;
    } else if (m_functionTable) {
        r = m_functionTable->rawToReal(v);
    } else if (m_reciprocal) {
        const Var t = v + m_offset;
        r = t == 0 ? Var() : m_multiplier / t;
    } else if (m_multiplier.toDouble() == 1.0 && m_offset.payload == 0) {
        r = m_denominator.payload == 0 ? v : v / m_denominator;
    } else {
        r = v * m_multiplier;
        if (m_denominator.payload != 0)
            r = r / m_denominator;
        r = r + m_offset;
    }
    if (UserScalar* us = activeUserScalar(cal))
        r = us->forward(r, axes, cal);
    if (!isFractional(cal) && r.isFloating())
        r = roundReal(r);
    return r;
}

Var ComType::realToRaw(const Var& real, const Axes& axes, ICalibration* cal) const
{
    if (real.isUndefined())
        return real;
    refreshConversionCache();
    if (routinesApply(cal)) {
        if (!m_rawToRealRoutine)
            pickRoutines();
        return m_realToRawRoutine(*this, real, axes, cal);
    }
    return generalRealToRaw(real, axes, cal);
}

Var ComType::generalRealToRaw(const Var& real, const Axes& axes, ICalibration* cal) const
{
    Var v = real;
    if (UserScalar* us = activeUserScalar(cal))
        v = us->inverse(v, axes, cal);
    Var raw;
    bool adjust = true;
    if (usesLinkedConversion(cal)) {
        const MetaObject* channel = getAxisChannel(0, cal);
        raw = channel ? shiftToChannel(channel->realToRaw(v, Axes::empty(), cal), *channel, false) : v;
        adjust = false;
    } else if (m_functionTable) {
        raw = m_functionTable->realToRaw(v);
        adjust = false;
    } else if (m_reciprocal) {
        raw = v.payload == 0 ? Var() : m_multiplier / v - m_offset;
    } else if (m_multiplier.toDouble() != 1.0) {
        raw = v - m_offset;
        if (m_denominator.payload != 0)
            raw = raw * m_denominator;
        raw = raw / m_multiplier;
    } else {
        raw = m_offset.payload != 0 ? v - m_offset : v;
        if (m_denominator.payload != 0)
            raw = raw * m_denominator;
    }
    if (adjust && !Var::isFloating(getRawType(cal))) {
        if (!isSigned(cal) && !raw.isUndefined() && raw < Var::fromInt32(0))
            raw = Var::fromUInt32(0);
        raw = roundReal(raw);
    }
    return finishRaw(raw);
}

Var ComType::rawToEnumerationValue(const Var& raw, ICalibration* cal) const
{
    const Enumeration* e = getEnumeration(cal);
    if (!e)
        throw orvo::InternalException(orvo::translate(orvo::String("Invalid enumeration pointer")));
    if (getKiv() && getKiv()->keepIdentityWidths()) {
        Var v = raw;
        if (e->getItemCount() > 0 && e->getItemValue(0).isFloating())
            v.convertTo(e->getItemValue(0).type);
        return v;
    }
    return rawToReal(raw, Axes::empty(), cal);
}

Var ComType::enumerationToRaw(const Var& value, ICalibration* cal) const
{
    if (!getEnumeration(cal))
        throw orvo::InternalException(orvo::translate(orvo::String("invalid enumeration pointer")));
    if (getKiv() && getKiv()->keepIdentityWidths()) {
        Var v = value;
        if (v.isFloating() && !m_fractional)
            v = roundReal(v);
        v.convertTo(getRawType(cal));
        return v;
    }
    Var v = value;
    if (!isSigned(cal) && !v.isFloating())
        v.payload &= lowBytesMask(elementSize());
    return realToRaw(v, Axes::empty(), cal);
}

orvo::String ComType::rawToText(const Var& raw, const Axes& axes, std::int32_t precision, ICalibration* cal) const
{
    if (m_enumerationIndex >= 0) {
        const Enumeration* e = getEnumeration(cal);
        if (!e)
            throw orvo::InternalException(orvo::translate(orvo::String("Invalid enumeration pointer")));
        return e->textOf(rawToEnumerationValue(raw, cal));
    }
    if (isPointer(cal)) {
        if (raw.payload == 0)
            return orvo::translate(orvo::String("Empty"));
        const std::uint32_t size = elementSize();
        const Var u = raw.converted(unsignedTypeOf(size));
        const bool validForm = size >= 2 && size <= 4;
        const EcuComCode code = EcuComCode::fromPackedForm(std::uint32_t(u.payload), size);
        if (!validForm || code.isRegister())
            return raw.toText(16);
        if (const Kiv* kiv = getKiv()) {
            std::vector<EcuObject*> found = kiv->findObjectsOverlapping(EcuDataRef{code.address(), 1, 0});
            // The object pointed to before comes first.
            std::stable_partition(found.begin(), found.end(), [this](const EcuObject* o) { return o == m_pointedObject; });
            if (!found.empty()) {
                const EcuObject* target = found.front();
                orvo::String text = target->getDisplayName(cal);
                if (code.address() != target->dataRef().address) {
                    Axes at;
                    target->addressToAxes(code.address(), at, cal);
                    text += L" " + at.toText();
                }
                return text;
            }
        }
    }
    if (PinModel* model = getPinModel(cal))
        return model->valueToText(raw.isFloating() ? raw.toInt64() : std::int64_t(raw.payload));
    const Var real = rawToReal(raw, axes, cal);
    if (real.isUndefined())
        return orvo::String(L"Error");
    if (UserScalar* us = activeUserScalar(cal)) {
        if (m_format)
            return m_format->format(real);
        if (us->isFractional(cal))
            return rawToFormattedText(raw, precision, axes, cal);
        const Var whole = real.isFloating() ? Var::fromInt64(roundReal(real).toInt64()) : real;
        return whole.toText(10);
    }
    if (m_format)
        return m_format->format(real);
    if (isFractional(cal))
        return realToFormattedText(real, precision, axes, cal);
    if (isBit(cal)) {
        const bool on = raw.payload != 0;
        const bool negative = m_multiplier < Var::fromInt32(0);
        return orvo::translate(orvo::String(on != negative ? L"ON" : L"OFF"));
    }
    const std::uint32_t rawType = getRawType(cal);
    switch (m_displayFormat) {
    case 0: {
        const Var whole = real.isFloating() ? Var::fromInt64(roundReal(real).toInt64()) : real;
        return whole.toText(10);
    }
    case 1:
    case 2: {
        const std::uint32_t size = std::max<std::uint32_t>(1, std::min<std::uint32_t>(elementSize(), 8));
        Var v = real;
        if (!Var::isFloating(rawType)) {
            v = roundReal(v);
            v.convertTo(unsignedTypeOf(size));
        }
        return (m_displayFormat == 1 ? orvo::String(L"0x") : orvo::String(L"0b")) + v.toText(m_displayFormat == 1 ? 16 : 2);
    }
    default:
        return orvo::String(L"Error");
    }
}

orvo::String ComType::realToText(const Var& real, const Axes& axes, std::int32_t precision, ICalibration* cal) const
{
    if (m_enumerationIndex < 0 && !isPointer(cal) && !getPinModel(cal) && !real.isUndefined()) {
        if (UserScalar* us = activeUserScalar(cal)) {
            if (m_format)
                return m_format->format(real);
            if (us->isFractional(cal))
                return realToFormattedText(real, precision, axes, cal);
            return Var::fromInt64(roundReal(real).toInt64()).toText(10);
        }
        if (m_format)
            return m_format->format(real);
        if (isFractional(cal))
            return realToFormattedText(real, precision, axes, cal);
    }
    return rawToText(realToRaw(real, axes, cal), axes, precision, cal);
}

orvo::String ComType::rawToFormattedText(const Var& raw, std::int32_t precision, const Axes& axes,
                                         ICalibration* cal) const
{
    return realToFormattedText(rawToReal(raw, axes, cal), precision, axes, cal);
}

orvo::String ComType::realToFormattedText(const Var& real, std::int32_t precision, const Axes& axes,
                                          ICalibration* cal) const
{
    if (precision < 0 && m_format)
        return m_format->format(real);
    if (!real.isFloating())
        return real.toString();
    if (precision < 0) {
        if (getObjectType() == OptionId) {
            const Var raw = realToRaw(real, axes, cal);
            precision = resolutionDecimals(getResolution(raw, axes, cal).toDouble());
        } else {
            precision = getDecimalPlaces(cal);
        }
    }
    return orvo::FormatDouble(real.toDouble(), 'f', precision);
}

std::int32_t ComType::resolutionDecimals(double resolution)
{
    const double a = std::fabs(resolution);
    if (!(a < 10.0))
        return 0;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.8f", a);
    std::string text(buffer);
    const std::size_t separator = text.find_first_of(".,");
    if (separator == std::string::npos)
        return 0;
    while (text.size() > separator + 1 && text.back() == '0')
        text.pop_back();
    std::int32_t d = std::int32_t(text.size() - separator - 1);
    for (std::size_t i = separator + 1; i < text.size(); ++i) {
        if (text[i] != '0') {
            d = std::min(d, std::int32_t(i - separator) + 1);
            break;
        }
    }
    return a >= 1.0 ? std::min(d, 1) : d;
}

Var ComType::textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal) const
{
    if (ok)
        *ok = true;
    if (m_enumerationIndex >= 0) {
        const Enumeration* e = getEnumeration(cal);
        if (!e)
            throw orvo::InternalException(orvo::translate(orvo::String("invalid enumeration pointer")));
        const Var value = e->textToRaw(text, Axes::empty(), ok, cal);
        return enumerationToRaw(value, cal);
    }
    const std::uint32_t rawType = getRawType(cal);
    if (isBit(cal)) {
        if (text.empty()) {
            if (ok)
                *ok = false;
            return Var();
        }
        const wchar_t first = text.wc_str()[0];
        const bool off = text.CmpNoCase(orvo::translate(orvo::String("off"))) == 0 || first == L'N' || first == L'n' ||
                         first == L'0';
        if (off)
            return Var(0, unsignedTypeOf(elementSize()));
        if (rawType == Var::Bool)
            return Var(1, Var::Bool);
        return Var(bitMask(), unsignedTypeOf(elementSize()));
    }
    if (isPointer(cal) && getKiv()) {
        if (const Parameter* channel = getKiv()->findParameter(text)) {
            const EcuComCode code = EcuComCode::fromDataRef(channel->dataRef());
            return Var(code.address(), rawType);
        }
    }
    if (PinModel* model = getPinModel(cal)) {
        std::int64_t value = model->textToValue(text);
        if (value == 0) {
            bool parsed = false;
            value = orvo::StringToInt(text, &parsed, 10);
            if (!parsed)
                value = 0;
        }
        return Var::fromInt32(std::int32_t(value));
    }
    if (isRadixLiteral(text)) {
        const Var literal = Var::fromString(text);
        if (literal.isUndefined()) {
            if (ok)
                *ok = false;
            return Var();
        }
        if (m_displayFormat == 0)
            return finishRaw(Var(literal.payload, rawType));
        return realToRaw(literal, axes, cal);
    }
    const Var value = Var::fromString(orvo::Trim(text));
    if (value.isUndefined()) {
        if (ok)
            *ok = false;
        return Var();
    }
    return realToRaw(value, axes, cal);
}

bool ComType::isIncreasing(ICalibration* cal) const
{
    bool increasing = (m_multiplier >= Var::fromInt32(0)) != (!m_denominator.isUndefined() && m_denominator < Var::fromInt32(0));
    if (const UserScalar* us = getUserScalar(cal); us && us->isDecreasing(cal))
        increasing = !increasing;
    return increasing;
}

Var ComType::elementMinimumReal(const Axes& axes, ICalibration* cal) const
{
    const std::uint32_t rawType = getRawType(cal);
    if (m_enumerationIndex >= 0) {
        if (const Enumeration* e = getEnumeration(cal))
            return rawToReal(enumerationToRaw(e->getRealMinimum(cal), cal), axes, cal);
    }
    if (m_functionTable) {
        Var smallest;
        for (const FunctionTable::Entry& entry : m_functionTable->entries)
            if (smallest.isUndefined() || entry.real < smallest)
                smallest = entry.real;
        if (UserScalar* us = activeUserScalar(cal))
            smallest = us->forward(smallest, axes, cal);
        return smallest;
    }
    if (m_hasMask) {
        const Var raw = isSigned(cal) ? applyMask(Var::minimumOf(rawType)) : Var(0, Var::UInt64);
        return rawToReal(raw, axes, cal);
    }
    if (Var::isFloating(rawType) && !m_reciprocal)
        return rawType == Var::Float ? Var::fromFloat(-1e10f) : Var::fromDouble(-1e10);
    const Var rmin = Var::minimumOf(rawType), rmax = Var::maximumOf(rawType);
    if (m_reciprocal) {
        const double c = m_offset.toDouble();
        Var x;
        if (m_multiplier < Var::fromInt32(0)) {
            x = Var::fromDouble(std::floor(-c) + 1);
            if (x < rmin || x > rmax)
                x = isSigned(cal) ? Var::fromInt32(-1) : rmax;
        } else {
            x = Var::fromDouble(std::ceil(-c) - 1);
            if (x < rmin || x > rmax)
                x = rmax;
        }
        return rawToReal(x, axes, cal);
    }
    return rawToReal(isIncreasing(cal) ? rmin : rmax, axes, cal);
}

Var ComType::elementMaximumReal(const Axes& axes, ICalibration* cal) const
{
    const std::uint32_t rawType = getRawType(cal);
    if (m_enumerationIndex >= 0) {
        if (const Enumeration* e = getEnumeration(cal))
            return rawToReal(enumerationToRaw(e->getRealMaximum(cal), cal), axes, cal);
    }
    if (m_functionTable) {
        Var largest;
        for (const FunctionTable::Entry& entry : m_functionTable->entries)
            if (largest.isUndefined() || entry.real > largest)
                largest = entry.real;
        if (UserScalar* us = activeUserScalar(cal))
            largest = us->forward(largest, axes, cal);
        return largest;
    }
    if (m_hasMask) {
        const Var raw = isSigned(cal) ? Var((bitMask() >> 1) & bitMask(), rawType) : Var(effectiveMask(), Var::UInt64);
        return rawToReal(raw, axes, cal);
    }
    if (Var::isFloating(rawType) && !m_reciprocal)
        return rawType == Var::Float ? Var::fromFloat(1e10f) : Var::fromDouble(1e10);
    const Var rmin = Var::minimumOf(rawType), rmax = Var::maximumOf(rawType);
    if (m_reciprocal) {
        const double c = m_offset.toDouble();
        Var x;
        if (m_multiplier > Var::fromInt32(0)) {
            x = Var::fromDouble(std::floor(-c) + 1);
            if (x < rmin || x > rmax)
                x = Var::fromUInt32(1);
        } else {
            x = Var::fromDouble(std::ceil(-c) - 1);
            if (x < rmin || x > rmax)
                x = rmax;
        }
        return rawToReal(x, axes, cal);
    }
    return rawToReal(isIncreasing(cal) ? rmax : rmin, axes, cal);
}

Var ScanSubject::elementMaximumReal(const Axes& position, ICalibration* cal) const
{
    Var v;
    m_object.getRealLimits(nullptr, &v, position, false, cal);
    return v;
}

Var ScanSubject::elementMinimumReal(const Axes& position, ICalibration* cal) const
{
    Var v;
    m_object.getRealLimits(&v, nullptr, position, false, cal);
    return v;
}

Var ComType::getRealMinimum(ICalibration* cal) const
{
    refreshCaches(cal);
    if (m_realMinimumCache.isUndefined()) {
        const std::int32_t axes = getAxisCount(cal);
        m_realMinimumCache = !isMonotonic(cal) && axes > 0 ? minimumReal(ScanSubject(*this), false, axes, cal)
                                                           : elementMinimumReal(Axes::empty(), cal);
    }
    return m_realMinimumCache;
}

Var ComType::getRealMaximum(ICalibration* cal) const
{
    refreshCaches(cal);
    if (m_realMaximumCache.isUndefined()) {
        const std::int32_t axes = getAxisCount(cal);
        m_realMaximumCache = !isMonotonic(cal) && axes > 0 ? maximumReal(ScanSubject(*this), false, axes, cal)
                                                           : elementMaximumReal(Axes::empty(), cal);
    }
    return m_realMaximumCache;
}

void ComType::getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored, ICalibration* cal) const
{
    if (!axes.isScalar()) {
        if (minimum)
            *minimum = elementMinimumReal(axes, cal);
        if (maximum)
            *maximum = elementMaximumReal(axes, cal);
        return;
    }
    if (useStored) {
        if (minimum)
            *minimum = m_storedMinimum;
        if (maximum)
            *maximum = m_storedMaximum;
        return;
    }
    const Var lo = getRealMinimum(cal);
    const Var hi = getRealMaximum(cal);
    auto* self = const_cast<ComType*>(this);
    self->m_storedMinimum = lo;
    self->m_storedMaximum = hi;
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

void ComType::setStoredMinimum(const Var& value)
{
    const Var lo = getRealMinimum(nullptr);
    const Var hi = getRealMaximum(nullptr);
    if (value < lo) {
        m_storedMinimum = lo;
        return;
    }
    if (value > hi)
        return;
    m_storedMinimum = value;
    if (m_storedMaximum < value)
        m_storedMaximum = value;
}

void ComType::setStoredMaximum(const Var& value)
{
    const Var lo = getRealMinimum(nullptr);
    const Var hi = getRealMaximum(nullptr);
    if (value > hi) {
        m_storedMaximum = hi;
        return;
    }
    if (value < lo)
        return;
    m_storedMaximum = value;
    if (m_storedMinimum > value)
        m_storedMinimum = value;
}

void ComType::getDefaultViewRange(Var* minimum, Var* maximum, ICalibration* cal) const
{
    refreshCaches(cal);
    Var low, high;
    getDefaultViewRangeRaw(&low, &high);
    const Var rawMin = getRawMinimum(cal), rawMax = getRawMaximum(cal);
    low = low.isUndefined() ? rawMin : (low < rawMin ? rawMin : low);
    high = high.isUndefined() ? rawMax : (high > rawMax ? rawMax : high);
    const bool cached = !m_viewLow.isUndefined() && low.type == m_viewRawLow.type && low.payload == m_viewRawLow.payload &&
                        high.type == m_viewRawHigh.type && high.payload == m_viewRawHigh.payload;
    if (!cached) {
        const std::int32_t axes = getAxisCount(cal);
        if (isMonotonic(cal) || axes <= 0) {
            m_viewLow = rawToReal(low, Axes::empty(), cal);
            m_viewHigh = rawToReal(high, Axes::empty(), cal);
        } else {
            realLimits(ScanSubject(*this), low, high, m_viewLow, m_viewHigh, false, axes, cal);
        }
        m_viewRawLow = low;
        m_viewRawHigh = high;
    }
    if (minimum)
        *minimum = m_viewLow;
    if (maximum)
        *maximum = m_viewHigh;
}

Var ComType::stepReal(const Var& real, std::int32_t steps, const Axes& axes, ICalibration* cal) const
{
    if (steps == 0)
        return real;
    if (m_enumerationIndex >= 0) {
        if (const Enumeration* e = getEnumeration(cal)) {
            const Var raw = realToRaw(real, axes, cal);
            const std::int32_t index = e->indexOfValue(rawToEnumerationValue(raw, cal));
            const std::int32_t count = e->getItemCount();
            if (count == 0)
                return real;
            const std::int32_t next = std::clamp(index + steps, 0, count - 1);
            return rawToReal(enumerationToRaw(e->getItemValue(next), cal), axes, cal);
        }
    }
    if (isBit(cal))
        return Var(real.payload != 0 ? 0 : 1, Var::UInt8);
    if (isFractional(cal) || m_hasMask)
        return rawToReal(stepRaw(realToRaw(real, axes, cal), steps, axes, cal), axes, cal);
    Var raw = realToRaw(real, axes, cal);
    const Var rawMin = getRawMinimum(cal), rawMax = getRawMaximum(cal);
    Var realMin, realMax;
    getRealLimits(&realMin, &realMax, Axes::empty(), false, cal);
    const std::int32_t direction = steps > 0 ? 1 : -1;
    const std::int32_t n = steps > 0 ? steps : -steps;
    Var current = real;
    std::int32_t shown = 0;
    for (std::int32_t rawSteps = 0; rawSteps < 65535; ++rawSteps) {
        raw = raw + Var::fromInt32(direction);
        if (!(raw > rawMin))
            return realMin;
        if (!(raw < rawMax))
            return realMax;
        const Var r = rawToReal(raw, axes, cal);
        if (r == current)
            continue;
        current = r;
        if (++shown >= n)
            return current;
    }
    return current;
}

Var ComType::getResolution(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    const Var v = rawToReal(raw, axes, cal);
    const Var lo = rawToReal(stepRaw(raw, -1, axes, cal), axes, cal);
    const Var hi = rawToReal(stepRaw(raw, 1, axes, cal), axes, cal);
    if (v == lo)
        return hi - v;
    if (v == hi)
        return v - lo;
    const Var below = v - lo, above = hi - v;
    return above < below ? above : below;
}

orvo::String ComType::getSampleText(std::int32_t decimals, ICalibration* cal) const
{
    if (m_enumerationIndex >= 0) {
        if (const Enumeration* e = getEnumeration(cal))
            return e->getSampleText();
    }
    if (isBit(cal))
        return orvo::translate(orvo::String(L"OFF"));
    Var lo, hi;
    getRealLimits(&lo, &hi, Axes::empty(), false, cal);
    if (m_format)
        return m_format->format(hi);
    const orvo::String high = realToText(hi, Axes::empty(), decimals, cal);
    const orvo::String low = realToText(lo, Axes::empty(), decimals, cal);
    return low.length() > high.length() ? low : high;
}

std::int32_t ComType::getDecimalPlaces(ICalibration* cal) const
{
    if (m_format)
        return m_format->getDecimals();
    if (isBit(cal))
        return 0;
    return EcuObject::getDecimalPlaces(cal);
}

orvo::String ComType::getFormatText(ICalibration* cal) const
{
    if (const UserScalar* us = getUserScalar(cal); us && us->hasFormat())
        return us->getFormatText(cal);
    return m_formatText;
}

bool ComType::isMonotonic(ICalibration* cal) const
{
    const UserScalar* us = activeUserScalar(cal);
    return us ? us->isMonotonic(cal) : true;
}

bool ComType::isFractional(ICalibration* cal) const
{
    if (m_enumerationIndex >= 0 || isBit(cal))
        return false;
    if (const UserScalar* us = activeUserScalar(cal))
        return us->isFractional(cal);
    return m_fractional;
}

UserScalar* ComType::getUserScalar(ICalibration*) const
{
    if (UserScalar* cached = m_cachedUserScalar.get())
        return cached;
    if (!m_hasUserScalarIndex && !m_directUserScalar.isAlive())
        return nullptr;
    if (UserScalar* direct = m_directUserScalar.get()) {
        m_cachedUserScalar = direct;
        return direct;
    }
    UserScalar* us = getKiv() ? getKiv()->getUserScalar(m_userScalarIndex) : nullptr;
    m_cachedUserScalar = us;
    return us;
}

void ComType::setUserScalar(UserScalar* scalar)
{
    m_directUserScalar = scalar;
    m_cachedUserScalar = scalar;
    clearCaches();
}

UserScalar* ComType::getAssignedUserScalar() const
{
    return m_directUserScalar.get();
}

const orvo::units::UnitID& ComType::getUnits(ICalibration* cal) const
{
    if (const UserScalar* us = activeUserScalar(cal))
        return us->getUnits(cal);
    return m_units;
}

RationalFunction ComType::getRationalFunction(ICalibration* cal) const
{
    if (const UserScalar* us = getUserScalar(cal))
        return us->getRationalFunction(cal);
    return RationalFunction();
}

RationalFunction ComType::getOwnRationalFunction() const
{
    const Var effective = m_denominator.isUndefined() ? m_multiplier
                                                      : Var::fromDouble(m_multiplierAsDouble / m_denominator.toDouble());
    return m_reciprocal ? RationalFunction::fromReciprocal(effective, m_offset)
                        : RationalFunction::fromLinear(effective, m_offset);
}

MetaObject* ComType::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index < 1)
        return KivItem::getDependency(index, cal);
    if (index == 1)
        return getUserScalar(cal);
    if (index == 2)
        return getEnumeration(cal);
    throw std::out_of_range("ComType::getDependency");
}

EcuComCode ComType::getPointerCode(ICalibration* cal) const
{
    return comCodeOf(readRaw(Axes::empty(), nullptr, cal));
}

MetaObject* ComType::getPointedObject(const Axes& axes, ICalibration* cal) const
{
    const Kiv* kiv = getKiv();
    if (!kiv)
        return nullptr;
    const Var raw = readRaw(axes, nullptr, cal);
    const std::uint32_t size = elementSize();
    const EcuComCode code =
        EcuComCode::fromPackedForm(std::uint32_t(raw.converted(unsignedTypeOf(size)).payload), size);
    if (code.isRegister()) {
        m_pointedObject = nullptr;
        return nullptr;
    }
    if (m_pointedObject) {
        const EcuDataRef range = EcuComCode::fromDataRef(m_pointedObject->dataRef()).toAddressRange();
        if (code.address() >= range.address && std::uint64_t(code.address()) < std::uint64_t(range.address) + range.size)
            return const_cast<EcuObject*>(m_pointedObject);
    }
    const std::vector<EcuObject*> found = kiv->findObjectsOverlapping(EcuDataRef{code.address(), 1, 0});
    m_pointedObject = found.empty() ? nullptr : found.front();
    return const_cast<EcuObject*>(m_pointedObject);
}

void ComType::setPointedObject(const EcuObject* object)
{
    m_pointedObject = object;
    const EcuComCode code = object ? EcuComCode::fromDataRef(object->dataRef()) : EcuComCode();
    writeRaw(Var(code.address(), getRawType(nullptr)), Axes::empty(), DefaultWriteState, nullptr);
}

void ComType::rememberPointedObject(const EcuObject* object)
{
    m_pointedObject = object;
    forgetRoutines();
}

bool ComType::pinKind(std::int32_t& cache, const wchar_t* attribute, std::size_t group) const
{
    if (cache >= 0)
        return cache != 0;
    bool answer = false;
    if (hasAttribute(attribute)) {
        const orvo::String value = getAttribute(attribute);
        bool ok = false;
        answer = !value.empty() && orvo::StringToBool(value, &ok) && ok;
    } else if (const ICalibration* bound = getCalibration()) {
        if (const auto pinout = bound->getPinout())
            answer = pinout->isOption(*this, EcuDefExtension::OptionGroupId(group));
    }
    cache = answer ? 1 : 0;
    return answer;
}

bool ComType::isSwitchInput() const
{
    return pinKind(m_switchInput, L"swt_in", EcuDefExtension::SwitchInputs);
}

bool ComType::isPwmSelect() const
{
    return pinKind(m_pwmSelect, L"pwm_sel", EcuDefExtension::PwmOptions);
}

bool ComType::isA2dInput() const
{
    return pinKind(m_a2dInput, L"a2d_in", EcuDefExtension::A2dOptions);
}

bool ComType::isOutputPin() const
{
    return pinKind(m_outputPin, L"out_pin", EcuDefExtension::OutPinOptions);
}

void ComType::clearPinKinds()
{
    m_switchInput = m_pwmSelect = m_a2dInput = m_outputPin = -1;
}

PinModel* ComType::getPinModel(ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!source)
        return nullptr;
    if (isSwitchInput())
        return source->getSwitchModel();
    if (isPwmSelect())
        return source->getPwmPinModel();
    if (isOutputPin())
        return source->getOutPinModel();
    if (isA2dInput())
        return source->getA2DPinModel();
    return nullptr;
}

void ComType::clearCaches()
{
    m_realMinimumCache = Var();
    m_realMaximumCache = Var();
    m_viewLow = m_viewHigh = m_viewRawLow = m_viewRawHigh = Var();
    forgetRoutines();
}

void ComType::resetConversion()
{
    forgetRoutines();
}

void ComType::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_cachedUserScalar = nullptr;
    if (m_userScalarIndex == oldIndex)
        setUserScalarIndex(newIndex);
}

void ComType::renumberEnumeration(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_enumerationIndex == oldIndex)
        m_enumerationIndex = std::int16_t(newIndex);
    forgetRoutines();
}

void ComType::setMask(std::uint64_t mask)
{
    setBitMask(mask);
    m_hasMask = mask != 0;
    forgetRoutines();
}

void ComType::setUnits(const orvo::units::UnitID& units)
{
    m_units = units;
    forgetRoutines();
}

void ComType::setMultiplier(const Var& multiplier)
{
    m_multiplier = multiplier;
    m_multiplierAsDouble = multiplier.toDouble();
    forgetRoutines();
}

void ComType::setOffset(const Var& offset)
{
    m_offset = offset;
    m_offsetAsDouble = offset.toDouble();
    forgetRoutines();
}

void ComType::setDenominator(const Var& denominator)
{
    m_denominator = denominator;
    forgetRoutines();
}

void ComType::setReciprocal(bool reciprocal)
{
    m_reciprocal = reciprocal;
    forgetRoutines();
}

void ComType::setPointer(bool pointer)
{
    m_isPointer = pointer;
    clearRawTypeCache();
    forgetRoutines();
}

void ComType::setFractional(bool fractional)
{
    m_fractional = fractional;
    forgetRoutines();
}

void ComType::setDisplayFormat(std::int16_t format)
{
    m_displayFormat = format;
    forgetRoutines();
}

void ComType::setFormatText(const orvo::String& text)
{
    m_formatText = text;
    m_format = text.empty() ? nullptr : std::make_unique<Formater>(text);
    m_hasFormat = m_format != nullptr;
    forgetRoutines();
}

void ComType::setUserScalarIndex(std::int32_t index)
{
    if (index < 0) {
        m_userScalarIndex = -1;
        m_hasUserScalarIndex = false;
    } else {
        m_userScalarIndex = std::int16_t(index);
        m_hasUserScalarIndex = true;
    }
    m_cachedUserScalar = nullptr;
    forgetRoutines();
}

void ComType::setEnumerationIndex(std::int32_t index)
{
    if (index < 0) {
        m_enumerationIndex = -1;
    } else {
        m_enumerationIndex = std::int16_t(index);
        setUserScalarIndex(-1);
    }
    forgetRoutines();
}

void ComType::setFunctionTable(const FunctionTable* table)
{
    if (!table)
        m_functionTable = nullptr;
    else if (m_functionTable)
        *m_functionTable = *table;
    else
        m_functionTable = new FunctionTable(*table);
    forgetRoutines();
}

void ComType::serialize(KivArchive& ar)
{
    serializeComType(ar);
    serializeComTypeTrailer(ar);
}

namespace {

// Scaled-object record fields by first version (code).
constexpr std::int32_t FirstTypedScalingVersion = 31;
constexpr std::int32_t FirstProfilesVersion = 17;
constexpr std::int32_t FirstOldNamesVersion = 18;
constexpr std::int32_t FirstAttributeNamesVersion = 22;
constexpr std::int32_t FirstAttributeMapVersion = 24;
constexpr std::int32_t FirstRecordCategoriesVersion = 23;
constexpr std::int32_t FirstRecordDescriptionVersion = 24;
constexpr std::int32_t FirstRecordHiddenVersion = 28;
constexpr std::int32_t FirstRecordDynamicNameVersion = 29;
constexpr std::int32_t FirstRecordLayoutVersion = 33;
constexpr std::int32_t FirstRecordIdentifiersVersion = 35;
constexpr std::size_t PaddedRecordSize = 124;
constexpr std::int32_t FirstUtf8NameVersion = 24;

void moveU8(KivArchive& ar, bool& value)
{
    moveByte(ar, value);
}

void moveIntList(KivArchive& ar, std::vector<std::int32_t>& values)
{
    std::vector<std::uint32_t> words(values.begin(), values.end());
    serializeUInt32Vector(ar, words);
    if (ar.isLoading())
        values.assign(words.begin(), words.end());
}

} // namespace

void ComType::warnLostFields(KivArchive& ar) const
{
    const std::int32_t v = ar.version();
    const orvo::String name = getName();
    const auto warn = [&](bool lost, const char* text) {
        if (!lost)
            return;
        orvo::String t(orvo::translate(text));
        t.Replace(L"%0", name);
        t.Replace(L"%1", name);
        ar.warn(t);
    };
    const auto cut = [&](const orvo::String& text, std::size_t n, const char* what) {
        if (text.length() <= n)
            return;
        orvo::String t(L"\"");
        t += text;
        t += L"\"";
        t += orvo::String(orvo::translate(what));
        t += L"\"";
        t += text.Left(n);
        t += L"\"";
        ar.warn(t);
    };
    if (v < FirstUtf8NameVersion)
        cut(name, 20, " truncated to ");
    if (v < FirstUnitQuantityVersion)
        cut(m_units.unit, 6, " units truncated to ");
    cut(m_formatText, 12, " format text truncated to ");
    warn(v < FirstProfilesVersion && !profiles().empty(), "%1: Profiles cannot be stored in Kiv file versions < 3.16");
    warn(v < FirstOldNamesVersion && (flags() & IgnoreInConversionFlag) != 0,
         "%1: Ignore in conversion option cannot be stored in Kiv file versions < 3.17");
    warn(v < FirstOldNamesVersion && !oldNames().empty(), "%1: Old names cannot be stored in Kiv file versions < 3.17");
    warn(v < FirstAttributeNamesVersion && !attributes().empty(), "%1: Attributes cannot be stored in Kiv file versions < 3.21");
    warn(v < FirstAttributeNamesVersion && !defaultValues().empty(),
         "%1: Default values cannot be stored in Kiv file versions < 3.21");
    warn(v < FirstAttributeNamesVersion && (hasValidMinimum() || hasValidMaximum()),
         "%1: Valid range values cannot be stored in Kiv file versions < 3.21");
    Var viewMin, viewMax;
    getDefaultViewRangeRaw(&viewMin, &viewMax);
    warn(v < FirstAttributeNamesVersion && (!viewMin.isUndefined() || !viewMax.isUndefined()),
         "%1: Default view range values cannot be stored in Kiv file versions < 3.21");
    warn(v < FirstRecordCategoriesVersion && !categories().empty(),
         "%1: Categories cannot be stored in Kiv file versions < 3.22");
    warn(v < FirstRecordHiddenVersion && (flags() & HiddenFlag) != 0,
         "%1: Hidden flag cannot be stored in Kiv file versions < 3.27");
    warn(v < FirstRecordDynamicNameVersion && dynamicNameOption() >= 0,
         "%1: Dynamic name options cannot be stored in Kiv file versions < 3.28");
    warn(v < FirstTypedScalingVersion && (flags() & FloatingPointRawFlag) != 0,
         "%1: Floating point raw values cannot be used by Kiv file versions < 3.30");
    warn(v < FirstTypedScalingVersion && !m_denominator.isUndefined(),
         "%1: Scalar denominator cannot be stored in Kiv file versions < 3.30.  Scalar will be converted to a floating "
         "point number.");
    warn(v < FirstRecordLayoutVersion && ownEndianMode() != 0,
         "%1: Per-object endian mode not supported by Kiv file versions < 3.32");
    warn(v < FirstRecordLayoutVersion && bitShift() != 0, "%1: Bit shift not supported by Kiv file versions < 3.32");
    warn(v < FirstRecordLayoutVersion && (flags() & DiscreteFlag) != 0,
         "%0: DISCRETE specifier not supported in KIV verions < 3.32.");
    warn(v < FirstRecordLayoutVersion && getElementPadding() != 0,
         "%0: Inter-element padding is not supported in KIV verions < 3.32.");
    warn(v < FirstRecordLayoutVersion && (flags() & StaticLayoutFlag) != 0,
         "STATIC_LAYOUT is not supported in KIV verions < 3.32.");
    warn(v < FirstRecordIdentifiersVersion && !identifier().empty(), "%0: IDENTIFIER not supported in KIV verions < 3.34.");
    warn(v < FirstRecordIdentifiersVersion && !longIdentifier().empty(),
         "%0: LONG_IDENTIFIER not supported in KIV verions < 3.34.");
    warn(v < FirstRecordIdentifiersVersion && !displayIdentifier().empty(),
         "%0: DISPLAY_IDENTIFIER not supported in KIV verions < 3.34.");
}

void ComType::serializeComType(KivArchive& ar)
{
    const std::int32_t v = ar.version();
    const bool loading = ar.isLoading();
    const std::size_t start = ar.position();
    if (!loading)
        warnLostFields(ar);

    orvo::String name = getName();
    ar.serializeTextOrFixed(name, 20);
    if (loading)
        KivItem::setName(name);
    serializeUnits(ar, m_units);
    serializeDataRef(ar);

    if (v >= FirstTypedScalingVersion) {
        serializeTyped(ar, m_multiplier);
        serializeTyped(ar, m_offset);
        serializeTyped(ar, m_denominator);
    } else {
        double multiplier = m_multiplier.toDouble();
        if (!loading && !m_denominator.isUndefined() && m_denominator.toDouble() != 0)
            multiplier /= m_denominator.toDouble();
        double offset = m_offset.toDouble();
        ar.serializeFloat(multiplier);
        ar.serializeFloat(offset);
        if (loading) {
            m_multiplier = Var::fromDouble(multiplier);
            m_offset = Var::fromDouble(offset);
            m_denominator = Var();
        }
    }

    bool readOnly = (flags() & ReadOnlyFlag) != 0;
    bool isSignedObject = (flags() & SignedFlag) != 0;
    moveU8(ar, readOnly);
    moveU8(ar, m_hasMask);
    moveU8(ar, isSignedObject);
    moveU8(ar, m_fractional);
    serializeInt16(ar, m_displayFormat);
    std::uint64_t mask = loading ? 0 : bitMask();
    if (v >= FirstTypedScalingVersion) {
        std::uint8_t maskBytes[8];
        for (int i = 0; i < 8; ++i)
            maskBytes[i] = std::uint8_t(mask >> (8 * i));
        ar.moveBytes(maskBytes, 8);
        mask = 0;
        for (int i = 0; i < 8; ++i)
            mask |= std::uint64_t(maskBytes[i]) << (8 * i);
    } else {
        serializeBitMask32(ar, mask);
    }
    std::int32_t reserved = 0;
    serializeInt32(ar, reserved);
    m_tableFollows = loading ? false : m_functionTable.get() != nullptr;
    moveU8(ar, m_tableFollows);
    if (v >= FirstTypedScalingVersion) {
        serializeTyped(ar, m_storedMinimum);
        serializeTyped(ar, m_storedMaximum);
    } else {
        serializeLegacyDouble(ar, m_storedMinimum);
        serializeLegacyDouble(ar, m_storedMaximum);
    }
    std::int16_t userScalar = m_userScalarIndex;
    serializeInt16(ar, userScalar);
    moveU8(ar, m_reciprocal);
    std::int16_t enumeration = m_enumerationIndex;
    serializeInt16(ar, enumeration);
    ar.serializeFixedText(m_formatText, 12);
    moveU8(ar, m_isPointer);

    if (v < FirstProfilesVersion) {
        const std::size_t used = ar.position() - start;
        if (used < PaddedRecordSize) {
            std::uint8_t padding[PaddedRecordSize] = {};
            ar.moveBytes(padding, PaddedRecordSize - used);
        }
    } else {
        std::vector<std::int32_t> profiles = this->profiles();
        moveIntList(ar, profiles);
        if (loading)
            setProfiles(std::move(profiles));
    }
    bool ignore = (flags() & IgnoreInConversionFlag) != 0;
    if (v >= FirstOldNamesVersion) {
        moveU8(ar, ignore);
        std::vector<orvo::String> names = oldNames();
        serializeTextList(ar, names);
        if (loading)
            setOldNames(std::move(names));
    }
    if (v >= FirstAttributeNamesVersion && v < FirstAttributeMapVersion) {
        std::vector<orvo::String> keys;
        for (const auto& [key, value] : attributes())
            keys.push_back(key);
        serializeTextList(ar, keys);
        if (loading)
            for (const orvo::String& key : keys)
                setAttribute(key, orvo::String());
    } else if (v >= FirstAttributeMapVersion) {
        StringPairs pairs = attributes();
        serializeStringPairs(ar, pairs);
        if (loading)
            for (const auto& [key, value] : pairs)
                setAttribute(key, value);
    }
    if (v >= FirstAttributeNamesVersion) {
        std::vector<std::uint8_t> defaults = defaultValues();
        serializeByteVector(ar, defaults);
        if (loading)
            setDefaultValues(std::move(defaults));
        serializeLimits(ar);
    }
    if (v >= FirstRecordCategoriesVersion) {
        std::vector<std::int32_t> cats = categories();
        moveIntList(ar, cats);
        if (loading) {
            clearCategories();
            for (std::int32_t c : cats)
                addCategory(c);
        }
    }
    if (v >= FirstRecordDescriptionVersion) {
        orvo::String text = description();
        ar.moveText(text);
        if (loading)
            setDescription(text);
    }
    bool hidden = (flags() & HiddenFlag) != 0;
    if (v >= FirstRecordHiddenVersion)
        moveU8(ar, hidden);
    if (v >= FirstRecordDynamicNameVersion) {
        std::int32_t option = dynamicNameOption();
        serializeInt32(ar, option);
        if (loading)
            setDynamicNameOption(option);
    }
    bool floating = (flags() & FloatingPointRawFlag) != 0;
    if (v >= FirstTypedScalingVersion)
        moveU8(ar, floating);
    if (v >= FirstRecordLayoutVersion)
        serializeLayoutFields(ar);
    if (v >= FirstRecordIdentifiersVersion) {
        orvo::String ids[3] = {identifier(), longIdentifier(), displayIdentifier()};
        for (orvo::String& t : ids)
            ar.moveText(t);
        if (loading) {
            setIdentifier(ids[0]);
            setLongIdentifier(ids[1]);
            setDisplayIdentifier(ids[2]);
        }
    }

    if (!loading)
        return;
    setReadOnly(readOnly);
    setSigned(isSignedObject);
    setIgnoreInConversion(ignore);
    setHidden(hidden);
    setFloatingPointRaw(floating);
    const bool storedHasMask = m_hasMask;
    setMask(mask);
    m_hasMask = storedHasMask;
    m_multiplierAsDouble = m_multiplier.toDouble();
    m_offsetAsDouble = m_offset.toDouble();
    m_userScalarIndex = userScalar;
    m_enumerationIndex = enumeration;
    completeAfterReading();
}

void ComType::serializeComTypeTrailer(KivArchive& ar)
{
    if (!ar.isLoading()) {
        if (m_functionTable)
            m_functionTable->writeArrays(ar);
        return;
    }
    if (!m_tableFollows)
        return;
    m_tableFollows = false;
    FunctionTableRef table = FunctionTable::readArrays(ar);
    if (!table)
        throw orvo::ArchiveReadFailException();
    m_functionTable = table;
    completeAfterReading();
}

void ComType::serializeObjectRecord(KivArchive& ar)
{
    EcuObject::serialize(ar);
    serializeUnits(ar, m_units);
    serializeTyped(ar, m_multiplier);
    serializeTyped(ar, m_offset);
    serializeTyped(ar, m_denominator);
    moveByte(ar, m_fractional);
    serializeInt16(ar, m_displayFormat);
    std::uint64_t mask = bitMask();
    std::uint8_t maskBytes[8];
    for (int i = 0; i < 8; ++i)
        maskBytes[i] = std::uint8_t(mask >> (8 * i));
    ar.moveBytes(maskBytes, 8);
    serializeTyped(ar, m_storedMinimum);
    serializeTyped(ar, m_storedMaximum);
    std::int16_t userScalar = m_userScalarIndex;
    serializeInt16(ar, userScalar);
    moveByte(ar, m_reciprocal);
    std::int16_t enumeration = m_enumerationIndex;
    serializeInt16(ar, enumeration);
    ar.moveText(m_formatText);
    moveByte(ar, m_isPointer);
    bool tableFollows = m_functionTable.get() != nullptr;
    moveByte(ar, tableFollows);
    if (tableFollows) {
        if (ar.isLoading()) {
            FunctionTableRef table(new FunctionTable);
            table->serialize(ar);
            m_functionTable = table;
        } else {
            m_functionTable->serialize(ar);
        }
    } else if (ar.isLoading()) {
        m_functionTable = nullptr;
    }
    if (!ar.isLoading())
        return;
    mask = 0;
    for (int i = 0; i < 8; ++i)
        mask |= std::uint64_t(maskBytes[i]) << (8 * i);
    setMask(mask);
    m_multiplierAsDouble = m_multiplier.toDouble();
    m_offsetAsDouble = m_offset.toDouble();
    m_userScalarIndex = userScalar;
    m_enumerationIndex = enumeration;
    completeAfterReading();
}

void ComType::assignFromFixedRecord(const FixedScaledRecord& record, const FunctionTable* table)
{
    setReadOnly(record.readOnly);
    setHidden(false);
    setFloatingPointRaw(false);
    setSigned(record.isSigned);
    setMask(record.hasMask ? record.mask : 0);
    m_hasMask = record.hasMask;
    // A multiplier of zero in these files means the field was never filled in.
    m_multiplier = Var::fromDouble(record.multiplier == 0.0 ? 1.0 : record.multiplier);
    m_offset = Var::fromDouble(record.offset);
    m_denominator = Var();
    m_multiplierAsDouble = m_multiplier.toDouble();
    m_offsetAsDouble = m_offset.toDouble();
    m_fractional = record.fractional;
    m_displayFormat = record.displayFormat < 0 || record.displayFormat > 3 ? 0 : record.displayFormat;
    m_reciprocal = record.reciprocal;
    m_isPointer = record.isPointer;
    setDataRef(record.code);
    setEndianMode(0);
    clearRawTypeCache();
    setDefaultValues({});
    m_functionTable = nullptr;
    if (table)
        m_functionTable = new FunctionTable(*table);
    m_pointedObject = nullptr;
    KivItem::setName(orvo::String(record.name.Left(20)));
    m_units = orvo::units::UnitID();
    m_units.unit = orvo::String(record.units.Left(5));
    setUserScalarIndex(record.userScalarIndex);
    setEnumerationIndex(record.enumerationIndex);
    setFormatText(record.formatText);
    m_storedMinimum = Var::fromDouble(record.storedMinimum);
    m_storedMaximum = Var::fromDouble(record.storedMaximum);
    clearCaches();
    setStoredMaximum(getRealMaximum(nullptr));
    setStoredMinimum(getRealMinimum(nullptr));
    clearCaches();
}

FixedScaledRecord ComType::fixedRecord() const
{
    FixedScaledRecord r;
    r.name = getName();
    r.units = m_units.unit;
    r.code = dataRef();
    r.multiplier = m_multiplier.toDouble();
    if (!m_denominator.isUndefined() && m_denominator.toDouble() != 0)
        r.multiplier /= m_denominator.toDouble();
    r.offset = m_offset.toDouble();
    r.readOnly = (flags() & ReadOnlyFlag) != 0;
    r.hasMask = m_hasMask;
    r.isSigned = (flags() & SignedFlag) != 0;
    r.fractional = m_fractional;
    r.displayFormat = m_displayFormat;
    r.mask = std::uint32_t(bitMask());
    r.tableFollows = m_functionTable.get() != nullptr;
    r.storedMinimum = m_storedMinimum.toDouble();
    r.storedMaximum = m_storedMaximum.toDouble();
    r.userScalarIndex = m_userScalarIndex;
    r.reciprocal = m_reciprocal;
    r.enumerationIndex = m_enumerationIndex;
    r.formatText = m_formatText;
    r.isPointer = m_isPointer;
    return r;
}

void ComType::completeAfterReading()
{
    if (m_displayFormat < 0 || m_displayFormat > 3)
        m_displayFormat = 0;
    setUserScalarIndex(m_userScalarIndex);
    setEnumerationIndex(m_enumerationIndex);
    setFormatText(m_formatText);
    clearCaches();
    setStoredMaximum(getRealMaximum(nullptr));
    setStoredMinimum(getRealMinimum(nullptr));
    clearCaches();
}

} // namespace orvocom
