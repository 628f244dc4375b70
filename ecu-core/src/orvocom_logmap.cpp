#include "orvocom/orvocom_logmap.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_uuid.h"
#include "orvo/orvocom_icalibration.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_parameter.h"

#include <algorithm>
#include <stdexcept>

namespace orvocom {

namespace {

std::int32_t rowOf(const Axes& axes)
{
    return axes.count() > 0 ? axes.index(0) : 0;
}

std::int32_t columnOf(const Axes& axes)
{
    return axes.count() > 1 ? axes.index(1) : 0;
}

std::uint16_t percent(std::int32_t value)
{
    return std::min<std::uint16_t>(std::uint16_t(value), 100);
}

float toFloat(const Var& raw)
{
    return raw.type == Var::Float ? raw.toFloat() : float(raw.toDouble());
}

void noLimits(Var* minimum, Var* maximum, const Var& lo, const Var& hi)
{
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
}

const wchar_t* filterTypeName(LogMapFilterType type)
{
    return type == LogMapFilterType::BellShaped ? L"Bell Shaped" : L"Proportional";
}

} // namespace

// --- the target ---

LogMapTarget::LogMapTarget(Kiv* kiv, LogMap* logMap, const orvo::String& name) : KivItem(kiv, name), m_logMap(logMap)
{
}

int LogMapTarget::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<LogMapTarget>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

MetaObject* LogMapTarget::logParam() const
{
    return m_logMap ? m_logMap->getLogParam() : nullptr;
}

std::int32_t LogMapTarget::getAxisCount(ICalibration* cal) const
{
    return m_logMap ? m_logMap->getAxisCount(cal) : 0;
}

std::int32_t LogMapTarget::getElementCount(ICalibration* cal) const
{
    return m_logMap ? m_logMap->getElementCount(cal) : 0;
}

MetaObject* LogMapTarget::getAxis(std::int32_t index, ICalibration* cal) const
{
    return m_logMap ? m_logMap->getAxis(index, cal) : nullptr;
}

Var LogMapTarget::readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    if (status)
        *status = 0;
    ICalibration* source = calibrationOr(cal);
    Var raw;
    if (!source || !m_logMap || !source->getLogMapTarget(m_logMap, rowOf(axes), columnOf(axes), raw))
        return Var();
    return raw;
}

bool LogMapTarget::writeRaw(const Var& raw, const Axes& axes, std::uint8_t, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    return source && m_logMap && source->setLogMapTarget(m_logMap, rowOf(axes), columnOf(axes), raw);
}

Var LogMapTarget::stepRaw(const Var& raw, std::int32_t steps, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = logParam();
    return p ? p->stepRaw(raw, steps, Axes::empty(), cal) : raw;
}

Var LogMapTarget::rawToReal(const Var& raw, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = logParam();
    return p ? p->rawToReal(raw, Axes::empty(), cal) : raw;
}

Var LogMapTarget::realToRaw(const Var& real, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = logParam();
    return p ? p->realToRaw(real, Axes::empty(), cal) : real;
}

orvo::String LogMapTarget::rawToText(const Var& raw, const Axes&, std::int32_t decimals, ICalibration* cal) const
{
    const MetaObject* p = logParam();
    return p ? p->rawToText(raw, Axes::empty(), decimals, cal) : orvo::String();
}

Var LogMapTarget::textToRaw(const orvo::String& text, const Axes&, bool* ok, ICalibration* cal) const
{
    if (const MetaObject* p = logParam())
        return p->textToRaw(text, Axes::empty(), ok, cal);
    if (ok)
        *ok = false;
    return Var();
}

void LogMapTarget::getRawLimits(Var* minimum, Var* maximum, const Axes&, ICalibration* cal) const
{
    if (const MetaObject* p = logParam())
        p->getRawLimits(minimum, maximum, Axes::empty(), cal);
    else
        noLimits(minimum, maximum, Var(0, Var::UInt8), Var(255, Var::UInt8));
}

void LogMapTarget::getRealLimits(Var* minimum, Var* maximum, const Axes&, bool useStored, ICalibration* cal) const
{
    if (const MetaObject* p = logParam())
        p->getRealLimits(minimum, maximum, Axes::empty(), useStored, cal);
    else
        noLimits(minimum, maximum, Var(0, Var::UInt8), Var(255, Var::UInt8));
}

MetaObject* LogMapTarget::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index == 0)
        return KivItem::getDependency(index, cal);
    return index == 1 ? m_logMap : nullptr;
}

std::uint32_t LogMapTarget::getRawType(ICalibration* cal) const
{
    return m_logMap ? m_logMap->getRawType(cal) : Var::Float;
}

Var LogMapTarget::readReal(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    const Var raw = readRaw(axes, status, cal);
    const MetaObject* p = logParam();
    return p ? p->rawToReal(raw, Axes::empty(), cal) : raw;
}

// --- the log map ---

LogMap::LogMap(Kiv* kiv, const orvo::String& name)
    : KivItem(kiv, name), m_uuid(orvo::Uuid(orvo::Uuid::Generate).toString())
{
}

LogMap::LogMap(const LogMap& other)
    : KivItem(other), m_mapBase(other.m_mapBase), m_logParam(other.m_logParam), m_removeTime(other.m_removeTime),
      m_weightTime(other.m_weightTime), m_secondaryEnabled(other.m_secondaryEnabled),
      m_secondaryParam(other.m_secondaryParam), m_secondaryMin(other.m_secondaryMin),
      m_secondaryMax(other.m_secondaryMax), m_tertiaryEnabled(other.m_tertiaryEnabled),
      m_tertiaryParam(other.m_tertiaryParam), m_tertiaryMin(other.m_tertiaryMin), m_tertiaryMax(other.m_tertiaryMax),
      m_siteAccuracy(other.m_siteAccuracy), m_weight100(other.m_weight100), m_filterType(other.m_filterType),
      m_filterLimit(other.m_filterLimit), m_useModMap(other.m_useModMap),
      m_maxAbsoluteChange(other.m_maxAbsoluteChange), m_maxPercentChange(other.m_maxPercentChange),
      m_maxAbsoluteChangeNeg(other.m_maxAbsoluteChangeNeg), m_maxPercentChangeNeg(other.m_maxPercentChangeNeg),
      m_uuid(other.m_uuid)
{
}

LogMap::~LogMap() = default;

int LogMap::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<LogMap>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

orvo::String LogMap::getText(std::int32_t field, ICalibration* cal) const
{
    return field == 3 ? m_uuid : KivItem::getText(field, cal);
}

std::int32_t LogMap::getAxisCount(ICalibration*) const
{
    return getMapBase() ? 2 : 0;
}

std::int32_t LogMap::getElementCount(ICalibration* cal) const
{
    const MetaObject* base = getMapBase();
    return base ? base->getElementCount(cal) : 0;
}

MetaObject* LogMap::getAxis(std::int32_t index, ICalibration* cal) const
{
    const MetaObject* base = getMapBase();
    return base ? base->getAxis(index, cal) : nullptr;
}

Var LogMap::readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    if (!getLogParam() || !source)
        return Var();
    float value = 0, weight = 0;
    std::uint8_t state = 0;
    const bool read = source->getLogMapCell(this, rowOf(axes), columnOf(axes), value, weight, &state);
    if (status)
        *status = state;
    return read && weight > 0.0f ? Var::fromFloat(value) : Var();
}

bool LogMap::writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal) const
{
    ICalibration* source = calibrationOr(cal);
    return source && source->setLogMapCell(this, rowOf(axes), columnOf(axes), toFloat(raw), 0.0f, state);
}

Var LogMap::asParameterRaw(const Var& raw, const MetaObject& parameter, ICalibration* cal) const
{
    return raw.converted(parameter.getRawType(cal));
}

Var LogMap::stepRaw(const Var& raw, std::int32_t steps, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = getLogParam();
    return p ? p->stepRaw(asParameterRaw(raw, *p, cal), steps, Axes::empty(), cal) : raw;
}

Var LogMap::rawToReal(const Var& raw, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = getLogParam();
    if (!p || raw.isUndefined())
        return raw;
    return p->rawToReal(asParameterRaw(raw, *p, cal), Axes::empty(), cal);
}

Var LogMap::realToRaw(const Var& real, const Axes&, ICalibration* cal) const
{
    const MetaObject* p = getLogParam();
    if (!p || real.isUndefined())
        return real;
    return p->realToRaw(real, Axes::empty(), cal);
}

orvo::String LogMap::rawToText(const Var& raw, const Axes&, std::int32_t decimals, ICalibration* cal) const
{
    const MetaObject* p = getLogParam();
    if (!p || raw.isUndefined())
        return orvo::String();
    return p->rawToText(asParameterRaw(raw, *p, cal), Axes::empty(), decimals, cal);
}

Var LogMap::textToRaw(const orvo::String& text, const Axes&, bool* ok, ICalibration* cal) const
{
    if (text.empty()) {
        if (ok)
            *ok = true;
        return Var();
    }
    if (const MetaObject* p = getLogParam())
        return p->textToRaw(text, Axes::empty(), ok, cal);
    if (ok)
        *ok = false;
    return Var();
}

void LogMap::getRawLimits(Var* minimum, Var* maximum, const Axes&, ICalibration* cal) const
{
    if (const MetaObject* p = getLogParam())
        p->getRawLimits(minimum, maximum, Axes::empty(), cal);
    else
        noLimits(minimum, maximum, Var(0, Var::UInt8), Var(255, Var::UInt8));
}

void LogMap::getRealLimits(Var* minimum, Var* maximum, const Axes&, bool useStored, ICalibration* cal) const
{
    if (const MetaObject* p = getLogParam())
        p->getRealLimits(minimum, maximum, Axes::empty(), useStored, cal);
    else
        noLimits(minimum, maximum, Var::fromDouble(0.0), Var::fromDouble(1.0));
}

MetaObject* LogMap::getDependency(std::int32_t index, ICalibration* cal) const
{
    switch (index) {
    case 1: return getMapBase();
    case 2: return getLogParam();
    case 3: return getSecondaryParam();
    case 4: return getTertiaryParam();
    default:
        if (index <= 0)
            return KivItem::getDependency(index, cal);
        throw std::out_of_range("LogMap::getDependency");
    }
}

std::uint32_t LogMap::getRawType(ICalibration* cal) const
{
    const MetaObject* parameter = getLogParam();
    return parameter ? parameter->getRawType(cal) : Var::Float;
}

Var LogMap::readReal(const Axes& axes, std::int32_t* status, ICalibration* cal) const
{
    const Var raw = readRaw(axes, status, cal);
    const MetaObject* p = getLogParam();
    if (!p || raw.isUndefined())
        return raw;
    return p->rawToReal(raw, Axes::empty(), cal);
}

std::int32_t LogMap::getDecimalPlaces(ICalibration* cal) const
{
    const MetaObject* p = getLogParam();
    return p ? p->getDecimalPlaces(cal) : KivItem::getDecimalPlaces(cal);
}

void LogMap::setKiv(Kiv* kiv)
{
    KivItem::setKiv(kiv);
    if (m_target)
        m_target->setKiv(kiv);
}

void LogMap::parameterIndexChanged(std::int32_t oldIndex, std::int32_t newIndex)
{
    for (std::int32_t* p : {&m_logParam, &m_secondaryParam, &m_tertiaryParam})
        if (*p == oldIndex)
            *p = newIndex;
}

void LogMap::mapIndexChanged(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_mapBase == oldIndex)
        m_mapBase = newIndex;
}

void LogMap::otherIndexChanged(std::int32_t, std::int32_t)
{
}

void LogMap::itemIndexChanged(std::int32_t oldIndex, std::int32_t newIndex)
{
    renumberDynamicNameOption(oldIndex, newIndex);
}

Parameter* LogMap::parameter(std::int32_t index) const
{
    return getKiv() ? getKiv()->getParameter(index) : nullptr;
}

Map* LogMap::getMapBase() const
{
    return getKiv() ? getKiv()->getMap(m_mapBase) : nullptr;
}

Parameter* LogMap::getLogParam() const
{
    return parameter(m_logParam);
}

Parameter* LogMap::getSecondaryParam() const
{
    return m_secondaryEnabled ? parameter(m_secondaryParam) : nullptr;
}

Parameter* LogMap::getTertiaryParam() const
{
    return m_tertiaryEnabled ? parameter(m_tertiaryParam) : nullptr;
}

void LogMap::setMapBase(const MetaObject* map)
{
    m_mapBase = map ? map->getIndex() : -1;
}

void LogMap::setLogParam(const MetaObject* channel)
{
    m_logParam = channel ? channel->getIndex() : -1;
}

void LogMap::setSecondaryParam(const MetaObject* channel)
{
    m_secondaryParam = channel ? channel->getIndex() : -1;
    m_secondaryEnabled = m_secondaryParam != -1;
}

void LogMap::setTertiaryParam(const MetaObject* channel)
{
    m_tertiaryParam = channel ? channel->getIndex() : -1;
    m_tertiaryEnabled = m_tertiaryParam != -1;
}

void LogMap::setSecondaryWindow(double minimum, double maximum)
{
    m_secondaryMin = minimum;
    m_secondaryMax = maximum;
}

void LogMap::setTertiaryWindow(double minimum, double maximum)
{
    m_tertiaryMin = minimum;
    m_tertiaryMax = maximum;
}

void LogMap::setSiteAccuracyPercent(std::int32_t value) { m_siteAccuracy = percent(value); }
void LogMap::setWeight100Percent(std::int32_t value) { m_weight100 = percent(value); }
void LogMap::setFilterLimit(std::int32_t value) { m_filterLimit = percent(value); }

LogMapTarget* LogMap::getTarget() const
{
    if (!m_target)
        m_target = std::make_unique<LogMapTarget>(getKiv(), const_cast<LogMap*>(this), getDisplayName(nullptr));
    return m_target.get();
}

bool LogMap::isSameAs(const LogMap& other) const
{
    return getObjectType() == other.getObjectType() && getName() == other.getName();
}

bool LogMap::hasSameSettings(const LogMap& other) const
{
    return m_mapBase == other.m_mapBase && m_logParam == other.m_logParam;
}

void LogMap::serialize(orvo::Archive& ar)
{
    orvo::String name = getName();
    if (orvo::serializeAttribute(ar, L"name", name) && ar.isLoading())
        setName(name);
    orvo::serializeAttribute(ar, L"uuidstr", m_uuid);
    std::int32_t removeTime = m_removeTime, weightTime = m_weightTime;
    if (orvo::serializeAttribute(ar, L"remove_time_ms", removeTime) && ar.isLoading())
        setRemoveTimeMs(removeTime);
    if (orvo::serializeAttribute(ar, L"weight_time_ms", weightTime) && ar.isLoading())
        setWeightTimeMs(weightTime);
    orvo::serializeAttribute(ar, L"secondary_param_min", m_secondaryMin);
    orvo::serializeAttribute(ar, L"secondary_param_max", m_secondaryMax);
    orvo::serializeAttribute(ar, L"tertiary_param_min", m_tertiaryMin);
    orvo::serializeAttribute(ar, L"tertiary_param_max", m_tertiaryMax);
    std::int32_t accuracy = m_siteAccuracy, weight100 = m_weight100, limit = m_filterLimit;
    if (orvo::serializeAttribute(ar, L"site_accuracy_percent", accuracy) && ar.isLoading())
        setSiteAccuracyPercent(accuracy);
    if (orvo::serializeAttribute(ar, L"weight_100_percent", weight100) && ar.isLoading())
        setWeight100Percent(weight100);
    if (orvo::serializeAttribute(ar, L"filter_limit", limit) && ar.isLoading())
        setFilterLimit(limit);
    if (ar.isBinary()) {
        std::int32_t type = std::int32_t(m_filterType);
        if (orvo::serializeAttribute(ar, L"filter_type", type) && ar.isLoading())
            m_filterType = type == 1 ? LogMapFilterType::BellShaped : LogMapFilterType::Proportional;
    } else {
        orvo::String type = filterTypeName(m_filterType);
        if (orvo::serializeAttribute(ar, L"filter_type", type) && ar.isLoading())
            m_filterType = type == L"Bell Shaped" ? LogMapFilterType::BellShaped : LogMapFilterType::Proportional;
    }
    orvo::serializeAttribute(ar, L"use_mod_map", m_useModMap);
    orvo::serializeAttribute(ar, L"max_absolute_change", m_maxAbsoluteChange);
    orvo::serializeAttribute(ar, L"max_percent_change", m_maxPercentChange);
    orvo::serializeAttribute(ar, L"max_absolute_change_neg", m_maxAbsoluteChangeNeg);
    orvo::serializeAttribute(ar, L"max_percent_change_neg", m_maxPercentChangeNeg);

    auto displayName = [](const MetaObject* o) { return o ? o->getDisplayName(nullptr) : orvo::String(); };
    orvo::String mapBase = displayName(getMapBase());
    orvo::String logParam = displayName(getLogParam());
    orvo::String secondary = displayName(getSecondaryParam());
    orvo::String tertiary = displayName(getTertiaryParam());
    const bool hasMapBase = orvo::serializeAttribute(ar, L"map_base", mapBase);
    const bool hasLogParam = orvo::serializeAttribute(ar, L"log_param", logParam);
    const bool hasSecondary = orvo::serializeAttribute(ar, L"secondary_param", secondary);
    const bool hasTertiary = orvo::serializeAttribute(ar, L"tertiary_param", tertiary);
    const Kiv* kiv = getKiv();
    if (!ar.isLoading() || !kiv)
        return;
    auto channelIndex = [kiv](const orvo::String& n) {
        const Parameter* p = n.empty() ? nullptr : kiv->findParameter(n);
        return p ? p->getIndex() : -1;
    };
    if (hasMapBase) {
        const Map* map = mapBase.empty() ? nullptr : kiv->findMap(mapBase);
        m_mapBase = map ? map->getIndex() : -1;
    }
    if (hasLogParam)
        m_logParam = channelIndex(logParam);
    if (hasSecondary) {
        m_secondaryParam = channelIndex(secondary);
        m_secondaryEnabled = m_secondaryParam != -1;
    }
    if (hasTertiary) {
        m_tertiaryParam = channelIndex(tertiary);
        m_tertiaryEnabled = m_tertiaryParam != -1;
    }
}

} // namespace orvocom
