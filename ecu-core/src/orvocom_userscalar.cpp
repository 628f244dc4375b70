#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitconversion.h"
#include "orvo/orvocom_icalibration.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_formater.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_rationalfunction.h"

#include <cstdlib>
#include <stdexcept>

namespace orvocom {

namespace {

constexpr int MaxChainLength = 256;

// How deep the calls that follow a chain of user scalars are nested on this thread. A chain
// chosen through an option is not checked when it is set, so it may lead back to where it
// started; following it stops at the length a fixed chain may have.
thread_local int chainDepth = 0;

struct ChainStep
{
    ChainStep() { ++chainDepth; }
    ~ChainStep() { --chainDepth; }
    ChainStep(const ChainStep&) = delete;
    ChainStep& operator=(const ChainStep&) = delete;
};

bool isIdentityUnitStage(const UserScalar::ScalingRecord& r)
{
    return r.unitMultiplier.toDouble() == 1.0 && r.unitOffset.payload == 0;
}

} // namespace

RecursiveUserScalarException::RecursiveUserScalarException()
    : orvo::NonFatalException(orvo::translate("Cannot set a circular user scalar reference"))
{
}

UserScalar::UserScalar(Kiv* kiv, const orvo::String& name) : KivItem(kiv, name)
{
}

UserScalar::UserScalar(const UserScalar& other)
    : KivItem(other), m_units(other.m_units), m_fixedScalar(other.m_fixedScalar), m_fixedOffset(other.m_fixedOffset),
      m_active(other.m_active), m_fractional(other.m_fractional), m_usesTable(other.m_usesTable),
      m_table(other.m_table), m_scalarOptionIndex(other.m_scalarOptionIndex),
      m_offsetOptionIndex(other.m_offsetOptionIndex), m_scalarParam(other.m_scalarParam),
      m_scalarAddend(other.m_scalarAddend), m_offsetParam(other.m_offsetParam), m_offsetAddend(other.m_offsetAddend),
      m_scalarMultiplies(other.m_scalarMultiplies), m_offsetMultiplies(other.m_offsetMultiplies),
      m_lastScalarOptionValue(other.m_lastScalarOptionValue), m_lastOffsetOptionValue(other.m_lastOffsetOptionValue),
      m_formatText(other.m_formatText),
      m_format(other.m_formatText.empty() ? nullptr : std::make_unique<Formater>(other.m_formatText)),
      // The source's chain was checked when it was set.
      m_chainedScalarIndex(other.m_chainedScalarIndex), m_monotonic(other.m_monotonic), m_hidden(other.m_hidden),
      m_dynamicScalarOptionIndex(other.m_dynamicScalarOptionIndex), m_displayUnits(other.m_displayUnits),
      m_unitsOverride(other.m_unitsOverride)
{
    setIndex(-1);
}

UserScalar::~UserScalar() = default;

int UserScalar::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<UserScalar>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

void UserScalar::changed()
{
    clearCaches();
    if (Kiv* kiv = getKiv())
        kiv->notifyKivChanged();
}

Option* UserScalar::option(std::int32_t index) const
{
    return getKiv() ? getKiv()->getOption(index) : nullptr;
}

Option* UserScalar::getScalarOption() const { return option(m_scalarOptionIndex); }
Option* UserScalar::getOffsetOption() const { return option(m_offsetOptionIndex); }
Option* UserScalar::getDynamicScalarOption() const { return option(m_dynamicScalarOptionIndex); }

void UserScalar::clearCaches()
{
    m_coefficients.reset();
}

// --- coefficients ---

Var UserScalar::getScalarValue(ICalibration* cal) const
{
    if (!hasScalarOption())
        return Var::fromDouble(0.0);
    if (!calibrationOr(cal))
        return m_lastScalarOptionValue;
    const Option* o = getScalarOption();
    return o ? o->readReal(Axes::empty(), nullptr, cal) : Var::fromDouble(1.0);
}

Var UserScalar::getOffsetValue(ICalibration* cal) const
{
    if (!hasOffsetOption())
        return Var::fromDouble(0.0);
    if (!calibrationOr(cal))
        return m_lastOffsetOptionValue;
    const Option* o = getOffsetOption();
    return o ? o->readReal(Axes::empty(), nullptr, cal) : Var::fromDouble(0.0);
}

UserScalar::ScalingRecord UserScalar::computeCoefficients(const Var& s, const Var& o) const
{
    auto combine = [](bool fromOption, const Var& fixed, const Var& value, bool multiplies, const Var& param,
                      const Var& addend) {
        if (!fromOption)
            return fixed;
        if (multiplies)
            return value * param + addend;
        if (value.payload == 0)
            return param + addend;
        return param / value + addend;
    };
    ScalingRecord r;
    r.firstFurther = s;
    r.secondFurther = o;
    r.multiplier = combine(hasScalarOption(), m_fixedScalar, s, m_scalarMultiplies, m_scalarParam, m_scalarAddend);
    r.offset = combine(hasOffsetOption(), m_fixedOffset, o, m_offsetMultiplies, m_offsetParam, m_offsetAddend);
    if (r.multiplier.payload == 0)
        r.multiplier = Var::fromInt32(1);
    if (!m_displayUnits.isEmpty()) {
        orvo::units::UnitConversion conversion;
        if (const Kiv* kiv = getKiv(); kiv && kiv->findUnitConversion(getSourceUnits(), m_displayUnits, conversion)) {
            r.unitConversion = true;
            r.unitMultiplier = Var::fromDouble(conversion.factor);
            r.unitOffset = Var::fromDouble(conversion.offset);
        }
    }
    return r;
}

const UserScalar::ScalingRecord& UserScalar::scalingRecord(ICalibration* cal) const
{
    refreshCaches(cal);
    if (m_coefficients.isEmpty())
        m_coefficients = computeCoefficients(getScalarValue(cal), getOffsetValue(cal));
    return m_coefficients;
}

// --- transforms ---

Var UserScalar::forward(const Var& value, const Axes& axes, ICalibration* cal) const
{
    if (!m_active)
        return value;
    ChainStep step;
    // A copy: following the chain may come back here and refill the record.
    const ScalingRecord c = scalingRecord(cal);
    Var r = m_usesTable && m_table ? m_table->rawToReal(value) : value * c.multiplier + c.offset;
    if (const UserScalar* next = getChainedScalar(cal))
        r = next->forward(r, axes, cal);
    if (!isIdentityUnitStage(c))
        r = c.unitMultiplier * r + c.unitOffset;
    return r;
}

Var UserScalar::inverse(const Var& value, const Axes& axes, ICalibration* cal) const
{
    if (!m_active)
        return value;
    ChainStep step;
    const ScalingRecord c = scalingRecord(cal);
    Var y = value;
    if (!isIdentityUnitStage(c))
        y = (y - c.unitOffset) / c.unitMultiplier;
    if (const UserScalar* next = getChainedScalar(cal))
        y = next->inverse(y, axes, cal);
    if (m_usesTable && m_table)
        return m_table->realToRaw(y);
    return (y - c.offset) / c.multiplier;
}

Var UserScalar::rawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    return forward(raw, axes, cal);
}

Var UserScalar::realToRaw(const Var& real, const Axes& axes, ICalibration* cal) const
{
    return inverse(real, axes, cal);
}

Var UserScalar::textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal) const
{
    if (ok)
        *ok = true;
    const std::string narrow = orvo::ToAnsi(text);
    if (getChainedScalar(cal) || m_fractional)
        return inverse(Var::fromDouble(std::atof(narrow.c_str())), axes, cal);
    if (!m_active)
        return Var::fromDouble(std::atof(narrow.c_str()));
    return inverse(Var::fromInt32(std::atoi(narrow.c_str())), axes, cal);
}

bool UserScalar::isIncreasing(ICalibration* cal) const
{
    Var gain, offset;
    getEffectiveLinear(gain, offset, cal);
    return !(gain < Var::fromInt32(0));
}

void UserScalar::getEffectiveLinear(Var& gain, Var& offset, ICalibration* cal) const
{
    ChainStep step;
    const ScalingRecord c = scalingRecord(cal);
    gain = c.multiplier;
    offset = c.offset;
    if (const UserScalar* next = getChainedScalar(cal)) {
        Var g2, o2;
        next->getEffectiveLinear(g2, o2, cal);
        offset = g2 * offset + o2;
        gain = g2 * gain;
    }
    if (!isIdentityUnitStage(c)) {
        offset = c.unitMultiplier * offset + c.unitOffset;
        gain = c.unitMultiplier * gain;
    }
}

RationalFunction UserScalar::getRationalFunction(ICalibration* cal) const
{
    ChainStep step;
    const ScalingRecord c = scalingRecord(cal);
    RationalFunction f = RationalFunction::fromLinear(c.multiplier, c.offset);
    if (const UserScalar* next = getChainedScalar(cal))
        f = next->getRationalFunction(cal).compose(f);
    if (!isIdentityUnitStage(c))
        f = RationalFunction::fromLinear(c.unitMultiplier, c.unitOffset).compose(f);
    return f;
}

UserScalar::OptionSolution UserScalar::solveOptionValues(double x1, double x2, double y1, double y2) const
{
    OptionSolution s;
    if (!isOptionScalar()) {
        s.message = orvo::translate("Not an option user scalar");
        return s;
    }
    const ScalingRecord probe = computeCoefficients(Var::fromDouble(1.0), Var::fromDouble(0.0));
    if (probe.unitConversion) {
        y1 = (y1 - probe.unitOffset.toDouble()) / probe.unitMultiplier.toDouble();
        y2 = (y2 - probe.unitOffset.toDouble()) / probe.unitMultiplier.toDouble();
    }
    if (const UserScalar* next = getChainedScalar(nullptr)) {
        y1 = next->inverse(Var::fromDouble(y1), Axes::empty(), nullptr).toDouble();
        y2 = next->inverse(Var::fromDouble(y2), Axes::empty(), nullptr).toDouble();
    }
    const double w = (y2 - y1) / (x2 - x1);
    const double b = y1 - x1 * w;
    if (hasScalarOption()) {
        const double add = m_scalarAddend.toDouble(), param = m_scalarParam.toDouble();
        if (m_scalarMultiplies)
            s.scalarValue = (w - add) / param;
        else if (w - add == 0)
            s.message = orvo::translate("Scalar divisor: divide by zero");
        else
            s.scalarValue = param / (w - add);
    }
    if (hasOffsetOption()) {
        const double add = m_offsetAddend.toDouble(), param = m_offsetParam.toDouble();
        if (m_offsetMultiplies)
            s.offsetValue = (b - add) / param;
        else if (b - add == 0)
            s.message = orvo::translate("Offset divisor: divide by zero");
        else
            s.offsetValue = param / (b - add);
    }
    s.ok = s.message.empty();
    return s;
}

// --- chains ---

UserScalar* UserScalar::getChainedScalar(ICalibration* cal) const
{
    const Kiv* kiv = getKiv();
    if (!kiv || chainDepth >= MaxChainLength)
        return nullptr;
    if (m_dynamicScalarOptionIndex >= 0 && calibrationOr(cal)) {
        const Option* selector = getDynamicScalarOption();
        if (selector && selector->getEnumerationIndex(cal) >= 0) {
            const Var raw = selector->readRaw(Axes::empty(), nullptr, cal);
            if (raw.type == m_dynamicKey.type && raw.payload == m_dynamicKey.payload && m_dynamicCache)
                return m_dynamicCache.get();
            UserScalar* found = kiv->findUserScalar(selector->rawToText(raw, Axes::empty(), -1, cal));
            m_dynamicKey = raw;
            m_dynamicCache = found;
            if (found)
                return found;
        }
    }
    return kiv->getUserScalar(m_chainedScalarIndex);
}

void UserScalar::setChainedScalarIndex(std::int32_t index)
{
    const std::int32_t previous = m_chainedScalarIndex;
    m_chainedScalarIndex = index;
    if (index >= 0) {
        int length = 0;
        const UserScalar* s = getKiv() ? getKiv()->getUserScalar(index) : nullptr;
        for (; s; s = s->getChainedScalar(nullptr)) {
            if (s == this || ++length >= MaxChainLength) {
                m_chainedScalarIndex = previous;
                throw RecursiveUserScalarException();
            }
        }
    }
    changed();
}

void UserScalar::setDynamicScalarOptionIndex(std::int32_t index)
{
    m_dynamicScalarOptionIndex = index;
    m_dynamicCache = nullptr;
    changed();
}

const orvo::units::UnitID& UserScalar::getChainUnits() const
{
    ChainStep step;
    if (const UserScalar* next = getChainedScalar(nullptr))
        return next->getUnits(nullptr);
    return m_units;
}

const orvo::units::UnitID& UserScalar::getSourceUnits() const
{
    return m_unitsOverride.isEmpty() ? getChainUnits() : m_unitsOverride;
}

const orvo::units::UnitID& UserScalar::getUnits(ICalibration* cal) const
{
    if (!m_displayUnits.isEmpty() && scalingRecord(cal).unitConversion)
        return m_displayUnits;
    return getSourceUnits();
}

bool UserScalar::isFractional(ICalibration* cal) const
{
    ChainStep step;
    if (const UserScalar* next = getChainedScalar(cal))
        return next->isFractional(cal);
    return m_fractional;
}

std::int32_t UserScalar::getFormatDecimals(ICalibration* cal) const
{
    ChainStep step;
    if (const UserScalar* next = getChainedScalar(cal)) {
        const std::int32_t d = next->getFormatDecimals(cal);
        if (d >= 0)
            return d;
    }
    return m_format ? m_format->getDecimals() : -1;
}

orvo::String UserScalar::formatValue(const Var& value) const
{
    return m_format ? m_format->format(value) : orvo::String(L"-");
}

MetaObject* UserScalar::getDependency(std::int32_t index, ICalibration* cal) const
{
    switch (index) {
    case 1: return getChainedScalar(cal);
    case 2: return getScalarOption();
    case 3: return getOffsetOption();
    case 4: return getDynamicScalarOption();
    default:
        if (index <= 0)
            return KivItem::getDependency(index, cal);
        throw std::out_of_range("UserScalar::getDependency");
    }
}

// --- setters ---

void UserScalar::setActive(bool active)
{
    m_active = active;
    changed();
}

void UserScalar::setFractional(bool fractional)
{
    m_fractional = fractional;
    changed();
}

void UserScalar::setFixedScalar(const Var& scalar)
{
    m_fixedScalar = scalar;
    changed();
}

void UserScalar::setFixedOffset(const Var& offset)
{
    m_fixedOffset = offset;
    changed();
}

void UserScalar::setFixedScaling(const Var& scalar, const Var& offset)
{
    m_fixedScalar = scalar;
    m_fixedOffset = offset;
    changed();
}

void UserScalar::setScalarOptionIndex(std::int32_t index)
{
    m_scalarOptionIndex = index;
    changed();
}

void UserScalar::setOffsetOptionIndex(std::int32_t index)
{
    m_offsetOptionIndex = index;
    changed();
}

Var UserScalar::getScalarParam() const { return isOptionScalar() ? m_scalarParam : Var(); }
Var UserScalar::getScalarAddend() const { return isOptionScalar() ? m_scalarAddend : Var(); }
Var UserScalar::getOffsetParam() const { return isOptionScalar() ? m_offsetParam : Var(); }
Var UserScalar::getOffsetAddend() const { return isOptionScalar() ? m_offsetAddend : Var(); }

void UserScalar::setScalarParam(const Var& value)
{
    m_scalarParam = value;
    changed();
}

void UserScalar::setScalarAddend(const Var& value)
{
    m_scalarAddend = value;
    changed();
}

void UserScalar::setOffsetParam(const Var& value)
{
    m_offsetParam = value;
    changed();
}

void UserScalar::setOffsetAddend(const Var& value)
{
    m_offsetAddend = value;
    changed();
}

void UserScalar::setScalarMultiplies(bool multiplies)
{
    m_scalarMultiplies = multiplies;
    changed();
}

void UserScalar::setOffsetMultiplies(bool multiplies)
{
    m_offsetMultiplies = multiplies;
    changed();
}

void UserScalar::setLastOptionValues(const Var& scalarValue, const Var& offsetValue)
{
    m_lastScalarOptionValue = scalarValue;
    m_lastOffsetOptionValue = offsetValue;
    changed();
}

void UserScalar::setUnits(const orvo::units::UnitID& units)
{
    m_units = units;
    changed();
}

void UserScalar::setUnitsText(const orvo::String& text)
{
    setUnits(orvo::units::UnitID(text));
}

void UserScalar::setDisplayUnits(const orvo::units::UnitID& units)
{
    if (units == m_displayUnits)
        return;
    m_displayUnits = units;
    changed();
}

void UserScalar::setUnitsOverride(const orvo::units::UnitID& units)
{
    if (units == m_unitsOverride)
        return;
    m_unitsOverride = units;
    changed();
}

void UserScalar::setMonotonic(bool monotonic)
{
    m_monotonic = monotonic;
    changed();
}

void UserScalar::setHidden(bool hidden)
{
    m_hidden = hidden;
    changed();
}

void UserScalar::setFormatText(const orvo::String& text)
{
    m_formatText = text;
    m_format = text.empty() ? nullptr : std::make_unique<Formater>(text);
    changed();
}

void UserScalar::setUsesTable(bool uses)
{
    m_usesTable = uses;
    changed();
}

void UserScalar::setFunctionTable(const FunctionTable* table)
{
    if (!table)
        m_table = nullptr;
    else if (m_table)
        *m_table = *table;
    else
        m_table = new FunctionTable(*table);
    m_usesTable = m_table.get() != nullptr;
    changed();
}

void UserScalar::renumberOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    renumberDynamicNameOption(oldIndex, newIndex);
    if (m_scalarOptionIndex == oldIndex)
        m_scalarOptionIndex = newIndex;
    if (m_offsetOptionIndex == oldIndex)
        m_offsetOptionIndex = newIndex;
    if (m_dynamicScalarOptionIndex == oldIndex) {
        m_dynamicScalarOptionIndex = newIndex;
        m_dynamicCache = nullptr;
    }
    clearCaches();
}

void UserScalar::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_chainedScalarIndex == oldIndex)
        m_chainedScalarIndex = newIndex;
}

void UserScalar::setFromLegacy(const orvo::String& name, const orvo::String& unitsText, bool fractional,
                               bool usesTable, double scalar, double offset)
{
    KivItem::setName(orvo::String(name.Left(19)));
    m_units = orvo::units::UnitID(orvo::String(unitsText.Left(5)));
    m_fractional = fractional;
    m_usesTable = usesTable;
    m_fixedScalar = Var::fromDouble(scalar);
    m_fixedOffset = Var::fromDouble(offset);
    m_active = true;
    m_scalarOptionIndex = m_offsetOptionIndex = m_dynamicScalarOptionIndex = m_chainedScalarIndex = -1;
    m_scalarParam = m_offsetParam = Var::fromInt32(1);
    m_scalarAddend = m_offsetAddend = Var::fromInt32(0);
    m_scalarMultiplies = m_offsetMultiplies = true;
    m_formatText.clear();
    m_format.reset();
    m_monotonic = true;
    changed();
}

} // namespace orvocom
