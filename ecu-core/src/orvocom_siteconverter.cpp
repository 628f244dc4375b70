#include "orvocom/orvocom_siteconverter.h"

#include "orvo/orvo_evaluateexpression.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_calibrationprocessor.h"
#include "orvocom/orvocom_ecucomcode.h"
#include "orvocom/orvocom_ecudef.h"
#include "orvocom/orvocom_ecuobject.h"
#include "orvocom/orvocom_enumeration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivitemmatcher.h"
#include "orvocom/orvocom_parameter.h"
#include "orvocom/orvocom_table.h"
#include "orvocom/orvocom_typedisplayname.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace orvocom {

namespace {

orvo::String trSite(const char* text)
{
    return orvo::translate(orvo::String(text));
}

std::int32_t clampedAxisCount(const MetaObject& object, ICalibration* cal)
{
    return std::clamp<std::int32_t>(object.getAxisCount(cal), 0, std::int32_t(Axes::Capacity));
}

std::int32_t pointCountOf(const MetaObject& object, std::int32_t axis, ICalibration* cal)
{
    const MetaObject* a = object.getAxis(axis, cal);
    return a ? a->getElementCount(cal) : 0;
}

/// The table an axis takes its points from; `sourced` is false for an axis with no table source.
const Table* axisTable(const MetaObject& object, std::int32_t axis, ICalibration* cal, bool& sourced)
{
    const MetaObject* a = object.getAxis(axis, cal);
    const Axis* asAxis = a ? a->asAxis() : nullptr;
    sourced = asAxis && asAxis->isTableSourced();
    return sourced ? asAxis->getTable(cal) : nullptr;
}

/// A channel's own code; the empty code for a size that has no size field.
EcuComCode channelCode(const Parameter& channel)
{
    try {
        return EcuComCode::fromDataRef(channel.getComCode(Axes::empty(), nullptr));
    } catch (const std::domain_error&) {
        return EcuComCode();
    }
}

} // namespace

orvo::String itemLabel(const MetaObject& object)
{
    return typeDisplayName(object) + L" \"" + object.getDisplayName(nullptr) + L"\"";
}

ItemConversion::ItemConversion(CalibrationProcessor& processor, ICalibration& destination, ICalibration& source,
                               const KivItemMatcher& matcher)
    : processor(processor)
    , destinationCal(destination)
    , sourceCal(source)
    , destinationKiv(destination.getKiv())
    , sourceKiv(source.getKiv())
    , matcher(matcher)
    , identitiesMatch(destinationKiv && sourceKiv &&
                      definitionIdentityOf(*destinationKiv).compare(definitionIdentityOf(*sourceKiv)))
{
}

void ItemConversion::report(const orvo::String& text) const
{
    processor.report(text);
}

// --- positions

void SitePositionIterator::start(const MetaObject& item, ICalibration* calibration)
{
    std::vector<std::int32_t> limits;
    const std::int32_t count = clampedAxisCount(item, calibration);
    for (std::int32_t i = 0; i < count; ++i)
        limits.push_back(pointCountOf(item, i, calibration));
    start(limits);
}

void SitePositionIterator::start(const std::vector<std::int32_t>& limits)
{
    const std::size_t count = std::min(limits.size(), Axes::Capacity);
    m_position = Axes::ofCount(count);
    m_done = false;
    for (std::size_t i = 0; i < count; ++i) {
        m_limits[i] = limits[i];
        if (limits[i] <= 0)
            m_done = true;
    }
}

void SitePositionIterator::next()
{
    if (m_done)
        return;
    for (std::size_t i = m_position.count(); i-- > 0;) {
        const std::int32_t k = m_position.index(i) + 1;
        if (k < m_limits[i]) {
            m_position.setIndex(i, k);
            return;
        }
        m_position.setIndex(i, 0);
    }
    m_done = true;
}

// --- the base

BasicSiteConverter::BasicSiteConverter(ItemConversion& context)
    : m_context(context)
    , m_destinationAxisCount(clampedAxisCount(*context.destinationItem, &context.destinationCal))
{
}

BasicSiteConverter::~BasicSiteConverter() = default;

void BasicSiteConverter::run()
{
    const std::int32_t d = m_destinationAxisCount;
    const std::int32_t s = clampedAxisCount(*m_context.sourceItem, &m_context.sourceCal);
    m_sourceAxisCount = s;
    if (d == 0) {
        convertSite(Axes(), Axes());
        return;
    }
    AxisMapping mapping;
    mapping.templatePosition = Axes::ofCount(std::size_t(s));
    mapping.work = mapping.templatePosition;
    for (std::int32_t i = 0; i < d; ++i)
        mapping.counterpart.push_back(i < s ? i : -1);

    // Axes whose points come from paired tables are paired, whatever their order.
    for (std::int32_t i = 0; i < d; ++i) {
        bool sourced = false;
        const Table* own = axisTable(*m_context.destinationItem, i, &m_context.destinationCal, sourced);
        if (!sourced)
            continue;
        if (!own)
            break;
        for (std::int32_t j = 0; j < s; ++j) {
            bool otherSourced = false;
            const Table* other = axisTable(*m_context.sourceItem, j, &m_context.sourceCal, otherSourced);
            if (!otherSourced)
                continue;
            if (!other)
                break;
            if (!m_context.matcher.matches(*own, *other))
                continue;
            const auto holder = std::find(mapping.counterpart.begin(), mapping.counterpart.end(), j);
            if (holder != mapping.counterpart.end() && holder - mapping.counterpart.begin() != i)
                std::swap(*holder, mapping.counterpart[std::size_t(i)]);
            else
                mapping.counterpart[std::size_t(i)] = j;
        }
    }
    m_destination = Axes::ofCount(std::size_t(d));
    m_source = Axes::ofCount(std::size_t(d));
    convertAll(mapping);
}

bool BasicSiteConverter::write(const Var& raw, const Axes& destination)
{
    const EcuObject& item = *m_context.destinationItem;
    const Var value = item.normalizeRaw(raw.isUndefined() ? Var::fromUInt32(0) : raw);
    return m_context.destinationCal.writeValue(item, value, destination, m_context.writeState, m_context.writeFlag);
}

bool BasicSiteConverter::hasSourceSite(const Axes& source) const
{
    return m_context.sourceItem->getComCode(source, &m_context.sourceCal).hasAddress();
}

Var BasicSiteConverter::readSourceRaw(const Axes& source) const
{
    return m_context.sourceItem->readRaw(source, nullptr, &m_context.sourceCal);
}

Var BasicSiteConverter::sourceReal(const Var& raw) const
{
    return m_context.sourceItem->rawToReal(raw, Axes::empty(), &m_context.sourceCal);
}

Var BasicSiteConverter::applyExpression(const Var& real, const orvo::String& expression)
{
    if (expression.empty() || real.isUndefined())
        return real;
    double result = 0;
    orvo::evaluateExpression(result, expression.utf8_string().c_str(), real.toDouble());
    return Var::fromDouble(result);
}

orvo::String BasicSiteConverter::destinationText(const Axes& destination) const
{
    return destination.toText();
}

// --- the converters that keep indexes

void NonInterpolatedSiteConverter::convertAll(AxisMapping& mapping)
{
    SitePositionIterator it;
    it.start(*m_context.destinationItem, &m_context.destinationCal);
    for (; !it.done(); it.next()) {
        const Axes& destination = it.position();
        mapping.work = mapping.templatePosition;
        if (m_sourceAxisCount > 0)
            for (std::size_t d = 0; d < mapping.counterpart.size(); ++d)
                if (mapping.counterpart[d] >= 0)
                    mapping.work.setIndex(std::size_t(mapping.counterpart[d]), destination.index(d));
        convertSite(destination, mapping.work);
    }
}

void RawSiteConverter::convertSite(const Axes& destination, const Axes& source)
{
    Var value;
    if (hasSourceSite(source))
        value = readSourceRaw(source);
    else
        m_context.report(trSite("No matching site in %1 at offset %2 when converting to %3 at offset %4. Setting value to 0")
                             .arg(itemLabel(*m_context.sourceItem))
                             .arg(source.toText())
                             .arg(itemLabel(*m_context.destinationItem))
                             .arg(destination.toText())
                             .str());
    write(value, destination);
}

void StaticRealSiteConverter::convertSite(const Axes& destination, const Axes& source)
{
    if (!hasSourceSite(source)) {
        m_context.report(
            trSite("No matching site in %1 at offset %2 when converting to %3 at offset %4. Setting value to 0 (raw)")
                .arg(itemLabel(*m_context.sourceItem))
                .arg(source.toText())
                .arg(itemLabel(*m_context.destinationItem))
                .arg(destination.toText())
                .str());
        write(Var(0, Var::UInt8), destination);
        return;
    }
    const Var real = applyExpression(sourceReal(readSourceRaw(source)), m_expression);
    write(m_context.destinationItem->realToRaw(real, Axes::empty(), &m_context.destinationCal), destination);
}

void EnumerationSiteConverter::writeFirstItem(const Axes& destination)
{
    const Enumeration* e = m_context.destinationItem->getEnumeration(&m_context.destinationCal);
    write(m_context.destinationItem->realToRaw(e->getItemValue(0), destination, &m_context.destinationCal), destination);
}

void EnumerationSiteConverter::convertSite(const Axes& destination, const Axes& source)
{
    const EcuObject& to = *m_context.destinationItem;
    const EcuObject& from = *m_context.sourceItem;
    Var raw, real;
    if (hasSourceSite(source)) {
        raw = readSourceRaw(source);
        real = sourceReal(raw);
    } else {
        m_context.report(trSite("No matching site in source %1  when converting to %2 at offset %3. Setting value to "
                                "default enumeration item")
                             .arg(itemLabel(from))
                             .arg(itemLabel(to))
                             .arg(destination.toText())
                             .str());
    }
    const Enumeration* e = to.getEnumeration(&m_context.destinationCal);
    if (!e) {
        write(raw, destination);
        return;
    }
    if (from.getEnumerationIndex(&m_context.sourceCal) < 0) {
        if (e->indexOfValue(real) >= 0) {
            write(to.realToRaw(real, destination, &m_context.destinationCal), destination);
            return;
        }
        m_context.report(trSite("No matching enumeration value \"%1\" when converting non-Enumeration %2 to %3 at "
                                "offset %4. Setting value to default enumeration item")
                             .arg(real.toString())
                             .arg(itemLabel(from))
                             .arg(itemLabel(to))
                             .arg(destination.toText())
                             .str());
        writeFirstItem(destination);
        return;
    }
    const orvo::String text = from.rawToText(raw, source, -1, &m_context.sourceCal);
    if (e->indexOfText(text) >= 0) {
        bool ok = false;
        const Var parsed = to.textToRaw(text, destination, &ok, &m_context.destinationCal);
        write(parsed, destination);
        return;
    }
    m_context.report(trSite("No matching enumeration name \"%1\" when converting %2 to %3 at offset %4. Setting value "
                            "to default enumeration item")
                         .arg(text)
                         .arg(itemLabel(from))
                         .arg(itemLabel(to))
                         .arg(destination.toText())
                         .str());
    writeFirstItem(destination);
}

void CommCodeSiteConverter::convertSite(const Axes& destination, const Axes& source)
{
    const EcuObject& to = *m_context.destinationItem;
    const EcuObject& from = *m_context.sourceItem;
    const Var value = hasSourceSite(source) ? readSourceRaw(source) : Var();
    Var result = value;
    const std::uint32_t fromWidth = from.dataRef().size;
    const EcuComCode code = comCodeFromElement(value, fromWidth);
    if (!value.isUndefined() && code.sizeField() != 0 && !code.isRegister()) {
        if (const Parameter* channel = m_context.sourceKiv ? m_context.sourceKiv->findParameterByComCode(code) : nullptr) {
            const KivNameMatcher byName;
            const Parameter* target =
                m_context.destinationKiv ? findMatchingChannel(*channel, *m_context.destinationKiv, byName) : nullptr;
            if (target)
                result = comCodeElement(channelCode(*target), to.dataRef().size);
            else
                m_context.report(trSite("Cannot find match for channel \"%1\" in destination when converting comcode %2 "
                                        "to %3. Setting to raw value")
                                     .arg(channel->getDisplayName(nullptr))
                                     .arg(itemLabel(from))
                                     .arg(itemLabel(to))
                                     .str());
        } else {
            char hex[24];
            std::snprintf(hex, sizeof hex, "%0*X", int(std::min<std::uint32_t>(2 * fromWidth, 16)), unsigned(code.address()));
            m_context.report(trSite("Cannot find channel with address 0x%1 from %2 to convert to %3. Setting to raw value")
                                 .arg(hex)
                                 .arg(itemLabel(from))
                                 .arg(itemLabel(to))
                                 .str());
        }
    }
    write(result, destination);
}

// --- resampling

void InterpolatedSiteConverter::convertSite(const Axes& destination, const Axes& source)
{
    const Var real = applyExpression(sourceReal(readSourceRaw(source)), m_expression);
    write(m_context.destinationItem->realToRaw(real, Axes::empty(), &m_context.destinationCal), destination);
}

void InterpolatedSiteConverter::convertAll(AxisMapping& mapping)
{
    const std::size_t d = std::size_t(m_destinationAxisCount);
    m_position.assign(d, 0.0);
    m_lower.assign(d, 0);
    m_upper.assign(d, 0);
    m_fraction.assign(d, 0.0);
    std::vector<double> step(d, 0.0);
    std::vector<std::int32_t> sourceCount(d, 0);
    std::vector<std::int32_t> limits(d, 0);
    for (std::size_t a = 0; a < d; ++a) {
        const std::int32_t n = pointCountOf(*m_context.destinationItem, std::int32_t(a), &m_context.destinationCal);
        const std::int32_t c = mapping.counterpart[a];
        const std::int32_t m = c >= 0 ? pointCountOf(*m_context.sourceItem, c, &m_context.sourceCal) : 0;
        limits[a] = n;
        sourceCount[a] = m;
        step[a] = n > 1 ? double(m - 1) / double(n - 1) : 0.0;
    }
    SitePositionIterator it;
    for (it.start(limits); !it.done(); it.next()) {
        const Axes& destination = it.position();
        for (std::size_t a = 0; a < d; ++a) {
            m_position[a] = destination.index(a) * step[a];
            const double lower = std::floor(m_position[a]);
            m_lower[a] = std::int32_t(lower);
            m_upper[a] = m_lower[a] + 1 < sourceCount[a] ? m_lower[a] + 1 : m_lower[a];
            m_fraction[a] = m_position[a] - lower;
        }
        mapping.work = mapping.templatePosition;
        const Var real = applyExpression(interpolate(0, mapping), m_expression);
        write(m_context.destinationItem->realToRaw(real, destination, &m_context.destinationCal), destination);
    }
}

Var InterpolatedSiteConverter::interpolate(std::size_t axis, AxisMapping& mapping) const
{
    if (axis == m_lower.size()) {
        // In doubles: interpolating in an integer engineering type would truncate what lies between.
        const Var real = sourceReal(readSourceRaw(mapping.work));
        return real.isUndefined() ? real : real.converted(Var::Double);
    }
    const std::int32_t c = mapping.counterpart[axis];
    if (c < 0 || m_lower[axis] < 0)
        return interpolate(axis + 1, mapping);
    mapping.work.setIndex(std::size_t(c), m_lower[axis]);
    const Var low = interpolate(axis + 1, mapping);
    if (m_upper[axis] == m_lower[axis] || m_fraction[axis] == 0.0)
        return low;
    mapping.work.setIndex(std::size_t(c), m_upper[axis]);
    const Var high = interpolate(axis + 1, mapping);
    mapping.work.setIndex(std::size_t(c), m_lower[axis]);
    return Var::interpolate(low, high, m_fraction[axis]);
}

// --- choosing

void convertItemRaw(ItemConversion& context)
{
    RawSiteConverter(context).run();
}

bool convertItemValues(const ConversionOptions& options, ItemConversion& context)
{
    const EcuObject& to = *context.destinationItem;
    const EcuObject& from = *context.sourceItem;
    if (to.isPointer(&context.destinationCal)) {
        if (context.identitiesMatch) {
            RawSiteConverter(context).run();
            return true;
        }
        if (!from.isPointer(&context.sourceCal))
            context.report(trSite("Converting non-commcode %1 to a commcode in %2, assuming the original is a channel "
                                  "address")
                               .arg(itemLabel(from))
                               .arg(itemLabel(to))
                               .str());
        CommCodeSiteConverter(context).run();
        return true;
    }
    if (to.getEnumerationIndex(&context.destinationCal) < 0) {
        if (!to.hasNoEnumeration(&context.destinationCal) || !from.hasNoEnumeration(&context.sourceCal))
            return false;
        auto either = [&](const wchar_t* key) { return to.hasAttribute(key) || from.hasAttribute(key); };
        if (either(L"convert_lerp")) {
            InterpolatedSiteConverter(context, options.expression).run();
        } else if (!either(L"convert_static")) {
            if (either(L"convert_raw"))
                RawSiteConverter(context).run();
            else if (!to.getDisplayName(nullptr).IsSameAs(L"tooth control", false))
                InterpolatedSiteConverter(context, options.expression).run();
            else
                StaticRealSiteConverter(context, options.expression).run();
        } else {
            StaticRealSiteConverter(context, options.expression).run();
        }
        return true;
    }
    if (from.getEnumerationIndex(&context.sourceCal) < 0)
        context.report(trSite("Converting non-enumeration item %1 to enumeration item %2")
                           .arg(itemLabel(from))
                           .arg(itemLabel(to))
                           .str());
    EnumerationSiteConverter(context).run();
    return true;
}

bool convertItem(const ConversionOptions& options, ItemConversion& context)
{
    if (!convertItemValues(options, context)) {
        context.report(trSite("Using raw value conversion from %1 to %2")
                           .arg(itemLabel(*context.sourceItem))
                           .arg(itemLabel(*context.destinationItem))
                           .str());
        convertItemRaw(context);
    }
    return true;
}

void checkItemShapes(ItemConversion& context)
{
    const EcuObject& to = *context.destinationItem;
    const EcuObject& from = *context.sourceItem;
    const std::int32_t d = to.getAxisCount(&context.destinationCal);
    const std::int32_t s = from.getAxisCount(&context.sourceCal);
    if (d != s) {
        context.report(
            trSite("Axis count changed when converting %1 to %2").arg(itemLabel(from)).arg(itemLabel(to)).str());
        return;
    }
    for (std::int32_t i = d; i-- > 0;) {
        if (pointCountOf(to, i, &context.destinationCal) != pointCountOf(from, i, &context.sourceCal)) {
            context.report(
                trSite("Dimensions changed when converting %1 to %2").arg(itemLabel(from)).arg(itemLabel(to)).str());
            return;
        }
    }
}

void fillItem(ICalibration& calibration, const EcuObject& item, const Var& raw)
{
    const Var value = item.normalizeRaw(raw);
    SitePositionIterator it;
    for (it.start(item, &calibration); !it.done(); it.next())
        calibration.writeValue(item, value, it.position(), 0x3F, true);
}

} // namespace orvocom
