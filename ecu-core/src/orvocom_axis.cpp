#include "orvocom/orvocom_axis.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_formater.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_option.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_userscalar.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orvocom {

namespace {

// The versions that added the units of channel-table axes, the indirect options, the format
// text and the stored maximum point count.
constexpr std::int32_t FirstAxisUnitsVersion = 24;
constexpr std::int32_t FirstIndirectOptionVersion = 28;
constexpr std::int32_t FirstAxisFormatVersion = 30;
constexpr std::int32_t FirstMaxPointCountVersion = 33;

std::int32_t positionOf(const Axes& axes)
{
    return axes.count() > 0 ? axes.index(0) : 0;
}

bool sameKey(const Var& a, const Var& b)
{
    return a.type == b.type && a.payload == b.payload;
}

bool isWhole(double value)
{
    Var v = Var::fromDouble(value);
    return v.narrowToInteger();
}

// The narrowest integer type that holds both limits, for hexadecimal and binary texts.
std::uint32_t integerTypeFor(const Var& lo, const Var& hi)
{
    const double a = lo.toDouble(), b = hi.toDouble();
    if (a < 0 || b < 0) {
        const double m = std::max(std::fabs(a), std::fabs(b));
        if (m < 0x80)
            return Var::Int8;
        if (m < 0x8000)
            return Var::Int16;
        if (m <= 0x7FFFFFFF)
            return Var::Int32;
        return Var::Int64;
    }
    const double m = std::max(a, b);
    if (m < 256)
        return Var::UInt8;
    if (m < 65536)
        return Var::UInt16;
    if (m < 4294967296.0)
        return Var::UInt32;
    return Var::UInt64;
}

// The decimals a distance between breakpoints needs.
std::int32_t decimalsForStep(double d)
{
    if (!(d > 0) || !std::isfinite(d))
        return 0;
    // Three significant digits.
    const double magnitude = std::pow(10.0, std::floor(std::log10(d)) - 2);
    d = std::round(d / magnitude) * magnitude;
    if (d > 1 && std::int64_t(std::ceil(2 * d)) % 2 == 1)
        return 1;
    std::int32_t e = std::int32_t(std::floor(std::log10(d)));
    if (e < 0 && d * std::pow(10.0, -e) > 5)
        ++e;
    return e < 0 ? -e : 0;
}

void moveUInt16Index(KivArchive& ar, std::int32_t& index)
{
    std::uint16_t word = std::uint16_t(index);
    serializeInt16(ar, word);
    if (ar.isLoading())
        index = word == 0xFFFF ? -1 : std::int32_t(word);
}

} // namespace

FormaterMixin::FormaterMixin(const FormaterMixin& other)
{
    if (other.m_format)
        m_format = std::make_unique<Formater>(*other.m_format);
}

FormaterMixin::~FormaterMixin() = default;

Axis::Axis(Kiv* kiv) : m_kiv(kiv)
{
}

Axis::Axis(const Axis& other)
    : MetaObject(other), FormaterMixin(other), AxisLazyData(), m_kiv(other.m_kiv), m_pointCount(other.m_pointCount),
      m_maxPointCount(other.m_maxPointCount), m_sourceFlags(other.m_sourceFlags), m_start(other.m_start),
      m_step(other.m_step), m_sourceIndex(other.m_sourceIndex), m_userScalarIndex(other.m_userScalarIndex),
      m_units(other.m_units), m_indirectChannelOptionIndex(other.m_indirectChannelOptionIndex),
      m_indirectTableOptionIndex(other.m_indirectTableOptionIndex), m_formatText(other.m_formatText),
      m_fixedValues(other.m_fixedValues)
{
}

Axis::~Axis() = default;

ICalibration* Axis::getCalibration() const
{
    return m_kiv ? m_kiv->getCalibration() : nullptr;
}

// --- the source ---

bool Axis::isTableSourced() const
{
    if (m_sourceFlags & FlagEncoding)
        return (m_sourceFlags & TableSourcedFlag) != 0;
    return m_sourceFlags == TableMode;
}

bool Axis::countFromOption() const
{
    return (m_sourceFlags & FlagEncoding) && (m_sourceFlags & CountFromOptionFlag);
}

bool Axis::startFromOption() const
{
    if (m_sourceFlags & FlagEncoding)
        return (m_sourceFlags & StartFromOptionFlag) != 0;
    return m_sourceFlags == OptionsMode;
}

bool Axis::stepFromOption() const
{
    if (m_sourceFlags & FlagEncoding)
        return (m_sourceFlags & StepFromOptionFlag) != 0;
    return m_sourceFlags == OptionsMode;
}

std::int32_t Axis::getCountOptionIndex() const { return countFromOption() ? m_pointCount : -1; }
std::int32_t Axis::getStartOptionIndex() const { return startFromOption() ? std::int32_t(m_start) : -1; }
std::int32_t Axis::getStepOptionIndex() const { return stepFromOption() ? std::int32_t(m_step) : -1; }

Option* Axis::option(std::int32_t index) const
{
    return m_kiv ? m_kiv->getOption(index) : nullptr;
}

Option* Axis::getCountOption() const { return option(getCountOptionIndex()); }
Option* Axis::getStartOption() const { return option(getStartOptionIndex()); }
Option* Axis::getStepOption() const { return option(getStepOptionIndex()); }
Option* Axis::getIndirectChannelOption() const { return option(m_indirectChannelOptionIndex); }
Option* Axis::getIndirectTableOption() const { return option(m_indirectTableOptionIndex); }

Option* Axis::optionAt(const Axes& axes) const
{
    return positionOf(axes) != 0 ? getStepOption() : getStartOption();
}

Table* Axis::getTable(ICalibration* cal) const
{
    if (!isTableSourced() || !m_kiv)
        return nullptr;
    if (hasIndirectTableOption())
        return resolveIndirectTable(cal);
    return m_kiv->getTable(m_sourceIndex);
}

MetaObject* Axis::getChannel(ICalibration* cal) const
{
    if (hasIndirectChannelOption())
        return resolveIndirectChannel(cal);
    if (!m_kiv)
        return nullptr;
    std::int32_t index = m_sourceIndex;
    if (isTableSourced()) {
        const Table* table = getTable(cal);
        if (!table)
            return nullptr;
        index = table->getAxisChannelIndex();
    }
    return m_kiv->getParameter(index);
}

std::int32_t Axis::getChannelIndex() const
{
    if (!hasIndirectChannelOption())
        return m_sourceIndex;
    const MetaObject* channel = resolveIndirectChannel(nullptr);
    return channel ? channel->getIndex() : -1;
}

Table* Axis::resolveIndirectTable(ICalibration* cal) const
{
    const Option* selector = getIndirectTableOption();
    if (!selector || selector->getEnumerationIndex(cal) < 0)
        return nullptr;
    const Var raw = selector->readRaw(Axes::empty(), nullptr, cal);
    if (sameKey(raw, tableKey) && tableCache)
        return static_cast<Table*>(tableCache.get());
    // The option's own text of the value names the table.
    const orvo::String name = selector->rawToText(raw, Axes::empty(), -1, cal);
    Table* table = m_kiv->findTable(name);
    tableKey = raw;
    tableCache = table;
    return table;
}

MetaObject* Axis::resolveIndirectChannel(ICalibration* cal) const
{
    const Option* selector = getIndirectChannelOption();
    if (!selector)
        return nullptr;
    const Var raw = selector->readRaw(Axes::empty(), nullptr, cal);
    if (sameKey(raw, channelKey) && channelCache)
        return channelCache.get();
    MetaObject* channel = nullptr;
    if (selector->getEnumerationIndex(cal) < 0)
        channel = selector->getPointedObject(Axes::empty(), cal);
    else
        channel = m_kiv->findParameter(selector->rawToText(raw, Axes::empty(), -1, cal));
    channelKey = raw;
    channelCache = channel;
    return channel;
}

std::int32_t Axis::getMaxPointCount() const
{
    std::uint32_t second = 0;
    if (const Table* table = getTable(nullptr))
        second = std::uint32_t(table->axis().getMaxPointCount());
    else if (countFromOption())
        second = std::uint32_t(m_maxPointCount);
    return std::int32_t(std::max(std::uint32_t(m_pointCount), second));
}

Var Axis::computedStart(ICalibration* cal) const
{
    if (startFromOption()) {
        const Option* o = getStartOption();
        return o ? o->readReal(Axes::empty(), nullptr, cal) : Var();
    }
    const Var start = getFixedStart();
    const UserScalar* us = getUserScalar(cal);
    return us && us->isActive() ? us->forward(start, Axes::empty(), cal) : start;
}

Var Axis::computedStep(ICalibration* cal) const
{
    if (stepFromOption()) {
        const Option* o = getStepOption();
        return o ? o->readReal(Axes::empty(), nullptr, cal) : Var();
    }
    Var step = getFixedStep();
    if (step.payload == 0)
        step = Var::fromDouble(1.0);
    const UserScalar* us = getUserScalar(cal);
    if (!us || !us->isActive())
        return step;
    // Only the gain of the scaling enters a step, never its offset.
    return us->forward(step, Axes::empty(), cal) - us->forward(Var::fromUInt32(0), Axes::empty(), cal);
}

Var Axis::computedValue(std::int32_t index, ICalibration* cal) const
{
    return computedStart(cal) + computedStep(cal) * Var::fromInt32(index);
}

// --- value operations ---

orvo::String Axis::getText(std::int32_t field, ICalibration* cal) const
{
    switch (field) {
    case 0: return getDisplayName(cal);
    case 4: return getName(cal);
    case 6:
        if (const MetaObject* channel = getChannel(cal))
            return channel->getDisplayName(cal);
        if (const Table* table = getTable(cal))
            return table->getDisplayName(cal);
        return getDisplayName(cal);
    default: return orvo::String();
    }
}

std::int32_t Axis::getElementCount(ICalibration* cal) const
{
    if (countFromOption()) {
        const Option* o = getCountOption();
        return o ? o->readReal(Axes::empty(), nullptr, cal).toInt() : 0;
    }
    if (const Table* table = getTable(cal))
        return std::min(table->getPointCount(), m_pointCount);
    return m_pointCount;
}

bool Axis::isWritable(ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->isWritable(cal);
    if (const Option* o = getStartOption(); o && o->isWritable(cal))
        return true;
    const Option* o = getStepOption();
    return o && o->isWritable(cal);
}

Var Axis::readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->readRaw(axes, status, cal);
    const std::int32_t i = positionOf(axes);
    if (!m_fixedValues.empty()) {
        if (status)
            *status = 0;
        return i >= 0 && std::size_t(i) < m_fixedValues.size() ? m_fixedValues[std::size_t(i)] : Var();
    }
    if (const Option* o = optionAt(axes))
        return o->readRaw(Axes::empty(), status, cal);
    if (status)
        *status = 0;
    return realToRaw(computedValue(i, cal), axes, cal);
}

Var Axis::readReal(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->readReal(axes, status, cal);
    // Breakpoint 0 of an axis without a start option has no raw value, yet its value is the
    // computed start: the conversion decides by the position, not by the raw value.
    return rawToReal(readRaw(axes, status, cal), axes, cal);
}

Var Axis::readLoadedRaw(const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->readLoadedRaw(axes, cal);
    return Var();
}

bool Axis::writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->writeRaw(raw, axes, state, cal);
    const Option* o = optionAt(axes);
    return o && o->writeRaw(raw, Axes::empty(), state, cal);
}

Var Axis::stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->stepRaw(raw, steps, axes, cal);
    if (const Option* o = optionAt(axes))
        return o->stepRaw(raw, steps, Axes::empty(), cal);
    Var r = raw;
    r.offsetBy(steps);
    return r;
}

Var Axis::rawToReal(const Var& raw, const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->rawToReal(raw, axes, cal);
    const std::int32_t i = positionOf(axes);
    Var r;
    if (!m_fixedValues.empty()) {
        r = raw;
    } else if (i > 0 && getStepOption()) {
        const Option* start = getStartOption();
        const Var first = start ? start->readReal(Axes::empty(), nullptr, cal) : Var(0, Var::Undefined);
        r = first + Var::fromUInt32(std::uint32_t(i)) * getStepOption()->rawToReal(raw, Axes::empty(), cal);
    } else if (i > 0 || !getStartOption()) {
        // Already through the user scalar.
        return computedValue(i, cal);
    } else {
        r = getStartOption()->rawToReal(raw, Axes::empty(), cal);
    }
    if (const UserScalar* us = getUserScalar(cal))
        r = us->forward(r, axes, cal);
    return r;
}

Var Axis::realToRaw(const Var& real, const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->realToRaw(real, axes, cal);
    Var v = real;
    if (const UserScalar* us = getUserScalar(cal))
        v = us->inverse(v, axes, cal);
    const std::int32_t i = positionOf(axes);
    const Option* start = getStartOption();
    if (i == 0)
        return start ? start->realToRaw(v, Axes::empty(), cal) : Var();
    const Option* step = getStepOption();
    if (!step)
        return Var::fromInt32(i).converted(getRawType(cal));
    if (start)
        v = v - start->readReal(Axes::empty(), nullptr, cal);
    return step->realToRaw(v / Var::fromInt32(i), Axes::empty(), cal);
}

orvo::String Axis::rawToText(const Var& raw, const Axes& axes, std::int32_t decimals, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->rawToText(raw, axes, decimals, cal);
    return realToText(rawToReal(raw, axes, cal), axes, decimals, cal);
}

Var Axis::textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->textToRaw(text, axes, ok, cal);
    bool parsed = false;
    const Var value = Var::parseValueText(text, getRealType(), &parsed);
    if (ok)
        *ok = parsed;
    return parsed ? realToRaw(value, axes, cal) : Var();
}

void Axis::getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal)) {
        table->getRawLimits(minimum, maximum, axes, cal);
        return;
    }
    if (positionOf(axes) == 0) {
        if (const Option* o = getStartOption())
            o->getRawLimits(minimum, maximum, Axes::empty(), cal);
        return;
    }
    if (const Option* o = getStepOption()) {
        o->getRawLimits(minimum, maximum, Axes::empty(), cal);
        return;
    }
    Var lo, hi;
    getRealLimits(&lo, &hi, axes, false, cal);
    if (minimum)
        *minimum = realToRaw(lo, axes, cal);
    if (maximum)
        *maximum = realToRaw(hi, axes, cal);
}

void Axis::getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored, ICalibration* cal) const
{
    if (const Table* table = getTable(cal)) {
        table->getRealLimits(minimum, maximum, axes, useStored, cal);
        return;
    }
    const Option* start = getStartOption();
    if (positionOf(axes) == 0 && start) {
        start->getRealLimits(minimum, maximum, Axes::empty(), useStored, cal);
        return;
    }
    if (const Option* step = getStepOption()) {
        step->getRealLimits(minimum, maximum, Axes::empty(), useStored, cal);
        return;
    }
    const Var lo = start ? start->readReal(Axes::empty(), nullptr, cal) : getFixedStart();
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = lo + Var::fromInt32(getElementCount(cal)) * getFixedStep();
}

MetaObject* Axis::getDependency(std::int32_t index, ICalibration* cal) const
{
    switch (index) {
    case 0: return isTableSourced() ? static_cast<MetaObject*>(getTable(cal)) : getChannel(cal);
    case 1: return getUserScalar(cal);
    case 2: return getCountOption();
    case 3: return getStartOption();
    case 4: return getStepOption();
    case 5: return getIndirectChannelOption();
    case 6: return getIndirectTableOption();
    default: return nullptr;
    }
}

EcuDataRef Axis::getComCode(const Axes& axes, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->getComCode(axes, cal);
    return EcuDataRef{0xFFFFFFFFu, 1, 0};
}

MetaObject* Axis::getAxisChannel(std::int32_t axis, ICalibration* cal) const
{
    return axis == 0 ? getChannel(cal) : nullptr;
}

const orvo::units::UnitID& Axis::getUnits(ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->getUnits(cal);
    if (const MetaObject* channel = getChannel(cal))
        return channel->getUnits(cal);
    return m_units;
}

std::uint32_t Axis::getRawType(ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->getRawType(cal);
    if (const Option* o = getStartOption())
        return o->getRawType(cal);
    if (const Option* o = getStepOption())
        return o->getRawType(cal);
    return m_fixedValues.empty() ? std::uint32_t(Var::Int32) : m_fixedValues.front().type;
}

std::uint32_t Axis::getRealType() const
{
    if (const Table* table = getTable(nullptr))
        return table->getRealType();
    if (const Option* o = getStartOption())
        return o->getRealType();
    if (const Option* o = getStepOption())
        return o->getRealType();
    return Var::Double;
}

orvo::String Axis::realToText(const Var& real, const Axes& axes, std::int32_t decimals, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->realToText(real, axes, decimals, cal);
    if (const UserScalar* us = getUserScalar(cal); us && us->hasFormat())
        return us->formatValue(real);
    const bool fractional = isFractional(cal);
    if (!m_format) {
        if (fractional)
            return real.format(decimals < 0 ? 'g' : 'f', decimals);
        return real.isFloating() ? Var::fromInt64(real.toInt64()).toText(10) : real.toText(10);
    }
    if (fractional || m_format->mode() == 0)
        return m_format->format(real);
    Var lo, hi;
    getRealLimits(&lo, &hi, axes, false, cal);
    return m_format->format(real.converted(integerTypeFor(lo, hi)));
}

std::int32_t Axis::getDecimalPlaces(ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->getDecimalPlaces(cal);
    if (const UserScalar* us = getUserScalar(cal)) {
        const std::int32_t d = us->getFormatDecimals(cal);
        if (d >= 0)
            return d;
    }
    if (m_format)
        return m_format->getDecimals();
    const double a = readReal(Axes{0}, nullptr, cal).toDouble();
    const double b = readReal(Axes{1}, nullptr, cal).toDouble();
    return decimalsForStep(std::fabs(b - a));
}

orvo::String Axis::getSampleText(std::int32_t decimals, ICalibration* cal) const
{
    if (const Table* table = getTable(cal))
        return table->getSampleText(decimals, cal);
    const std::int32_t last = std::max(0, getElementCount(cal) - 1);
    const orvo::String high = realToText(readReal(Axes{last}, nullptr, cal), Axes{last}, decimals, cal);
    const orvo::String low = realToText(readReal(Axes{0}, nullptr, cal), Axes{0}, decimals, cal);
    return low.length() > high.length() ? low : high;
}

bool Axis::isFractional(ICalibration* cal) const
{
    if (const UserScalar* us = getUserScalar(cal); us && us->isActive())
        return us->isFractional(cal);
    if (isTableSourced()) {
        const Table* table = getTable(cal);
        return table && table->isFractional(nullptr);
    }
    auto part = [](bool fromOption, const Option* o, double fixed) {
        if (fromOption)
            return o && o->isFractional(nullptr);
        return !isWhole(fixed);
    };
    return part(stepFromOption(), getStepOption(), m_step) || part(startFromOption(), getStartOption(), m_start);
}

UserScalar* Axis::getUserScalar(ICalibration*) const
{
    return m_kiv ? m_kiv->getUserScalar(m_userScalarIndex) : nullptr;
}

orvo::String Axis::getDisplayName(ICalibration* cal) const
{
    const MetaObject* channel = getChannel(cal);
    if (const Table* table = getTable(cal)) {
        orvo::String name = table->getDisplayName(cal);
        if (channel) {
            const orvo::String channelName = channel->getDisplayName(cal);
            if (channelName != name)
                name += L": " + channelName;
        }
        displayNameCache = name;
        return name;
    }
    return channel ? channel->getDisplayName(cal) : orvo::String();
}

bool Axis::isInCalibrationRegion() const
{
    if (const Table* table = getTable(nullptr))
        return table->isInCalibrationRegion();
    const Option* start = getStartOption();
    const Option* step = getStepOption();
    return (start && start->isInCalibrationRegion()) || (step && step->isInCalibrationRegion());
}

bool Axis::hasVariableSize(ICalibration* cal) const
{
    if (countFromOption())
        return true;
    const Table* table = getTable(cal);
    return table && table->hasVariableSize(cal);
}

// --- setters ---

void Axis::setFixedStart(const Var& value)
{
    if (startFromOption())
        throw orvo::Exception(orvo::translate("Cannot set fixed start on Axis that uses a start option"));
    m_start = value.toDouble();
}

void Axis::setFixedStep(const Var& value)
{
    if (stepFromOption())
        throw orvo::Exception(orvo::translate("Cannot set fixed offset on Axis that uses a offset option"));
    m_step = value.toDouble();
}

void Axis::setStartValue(const Var& value)
{
    m_start = startFromOption() ? double(value.toInt()) : value.toDouble();
}

void Axis::setStepValue(const Var& value)
{
    m_step = stepFromOption() ? double(value.toInt()) : value.toDouble();
}

void Axis::setFixedValues(std::vector<Var> values)
{
    m_fixedValues = std::move(values);
    m_pointCount = m_maxPointCount = std::int32_t(m_fixedValues.size());
    m_sourceFlags = FixedValuesMode;
}

void Axis::setIndirectChannelOptionIndex(std::int32_t index)
{
    m_indirectChannelOptionIndex = index;
    channelCache = nullptr;
}

void Axis::setIndirectTableOptionIndex(std::int32_t index)
{
    m_indirectTableOptionIndex = index;
    tableCache = nullptr;
}

void Axis::setFormatText(const orvo::String& text)
{
    if (text == m_formatText)
        return;
    m_formatText = text;
    rebuildFormat();
}

void Axis::rebuildFormat()
{
    m_format = m_formatText.empty() ? nullptr : std::make_unique<Formater>(m_formatText);
}

void Axis::renumberOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (countFromOption() && m_pointCount == oldIndex)
        m_pointCount = newIndex;
    if (startFromOption() && std::int32_t(m_start) == oldIndex)
        m_start = newIndex;
    if (stepFromOption() && std::int32_t(m_step) == oldIndex)
        m_step = newIndex;
    if (m_indirectChannelOptionIndex == oldIndex)
        setIndirectChannelOptionIndex(newIndex);
    if (m_indirectTableOptionIndex == oldIndex)
        setIndirectTableOptionIndex(newIndex);
}

void Axis::renumberTable(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (isTableSourced() && m_sourceIndex == oldIndex)
        m_sourceIndex = newIndex;
}

void Axis::renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (!isTableSourced() && m_sourceIndex == oldIndex)
        m_sourceIndex = newIndex;
}

void Axis::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_userScalarIndex == oldIndex)
        m_userScalarIndex = newIndex;
}

// --- definition-file forms ---

void Axis::serialize(KivArchive& ar)
{
    serializeInt32(ar, m_sourceFlags);
    serializeInt32(ar, m_pointCount);
    // Read after the flags, which decide how start and step are held.
    for (double* v : {&m_start, &m_step}) {
        const bool fromOption = v == &m_start ? startFromOption() : stepFromOption();
        if (fromOption) {
            std::int32_t index = std::int32_t(*v);
            serializeInt32(ar, index);
            *v = index;
        } else {
            std::uint8_t bytes[8];
            std::memcpy(bytes, v, 8);
            ar.moveBytes(bytes, 8);
            std::memcpy(v, bytes, 8);
        }
    }
    serializeInt32(ar, m_sourceIndex);
    serializeInt32(ar, m_userScalarIndex);
    if (ar.version() >= FirstAxisUnitsVersion)
        serializeUnits(ar, m_units);
    serializeTail(ar, true);
}

void Axis::serializeLegacy32(KivArchive& ar)
{
    serializeInt32(ar, m_pointCount);
    serializeInt32(ar, m_sourceFlags);
    for (double* v : {&m_start, &m_step}) {
        const bool fromOption = v == &m_start ? startFromOption() : stepFromOption();
        ar.serializeFloat(*v);
        if (ar.isLoading() && fromOption)
            *v = std::trunc(*v);
    }
    moveUInt16Index(ar, m_sourceIndex);
    serializeTail(ar, false);
}

void Axis::serializeLegacy16(KivArchive& ar)
{
    std::uint16_t count = std::uint16_t(m_pointCount);
    std::uint16_t flags = std::uint16_t(m_sourceFlags);
    serializeInt16(ar, count);
    serializeInt16(ar, flags);
    if (ar.isLoading()) {
        m_pointCount = count;
        m_sourceFlags = flags;
    }
    for (double* v : {&m_start, &m_step}) {
        const bool fromOption = v == &m_start ? startFromOption() : stepFromOption();
        ar.serializeFloat(*v);
        if (ar.isLoading() && fromOption)
            *v = std::trunc(*v);
    }
    moveUInt16Index(ar, m_sourceIndex);
    serializeTail(ar, false);
}

void Axis::serializeTail(KivArchive& ar, bool wideIndexes)
{
    if (ar.version() >= FirstIndirectOptionVersion) {
        if (wideIndexes) {
            serializeInt32(ar, m_indirectChannelOptionIndex);
            serializeInt32(ar, m_indirectTableOptionIndex);
        } else {
            serializeInt16(ar, m_indirectChannelOptionIndex);
            serializeInt16(ar, m_indirectTableOptionIndex);
        }
    }
    if (ar.version() >= FirstAxisFormatVersion) {
        ar.moveText(m_formatText);
        if (ar.isLoading())
            rebuildFormat();
    }
    if (ar.version() >= FirstMaxPointCountVersion)
        serializeInt32(ar, m_maxPointCount);
    if (ar.isLoading()) {
        channelCache = nullptr;
        tableCache = nullptr;
    }
    checkFileVersion(ar);
}

void Axis::checkFileVersion(KivArchive& ar) const
{
    if (!ar.isSaving())
        return;
    if (ar.version() < FirstIndirectOptionVersion) {
        if (m_indirectChannelOptionIndex >= 0)
            ar.warn(orvo::translate("Indirect axis channel options cannot be stored in Kiv file versions < 3.27"));
        if (m_indirectTableOptionIndex >= 0)
            ar.warn(orvo::translate("Indirect axis table options cannot be stored in Kiv file versions < 3.27"));
    }
    if (ar.version() < FirstAxisFormatVersion && !m_formatText.empty())
        ar.warn(orvo::translate("Axis formatter strings cannot be stored in Kiv file versions < 3.29"));
}

} // namespace orvocom
