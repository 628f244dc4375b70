#include "orvocom/orvocom_logmap.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_parameter.h"

namespace orvocom {

LogMapTarget::LogMapTarget(Kiv* kiv, LogMap* logMap, const orvo::String& name) : KivItem(kiv, name), m_logMap(logMap)
{
}

int LogMapTarget::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<LogMapTarget>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

std::uint32_t LogMapTarget::getRawType(ICalibration* cal) const
{
    return m_logMap ? m_logMap->getRawType(cal) : Var::Float;
}

LogMap::LogMap(Kiv* kiv, const orvo::String& name) : KivItem(kiv, name)
{
}

LogMap::LogMap(const LogMap& other) : KivItem(other), m_mapBase(other.m_mapBase), m_logParam(other.m_logParam)
{
}

LogMap::~LogMap() = default;

int LogMap::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<LogMap>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

std::int32_t LogMap::getAxisCount(ICalibration* cal) const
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

std::uint32_t LogMap::getRawType(ICalibration* cal) const
{
    const MetaObject* parameter = getLogParam();
    return parameter ? parameter->getRawType(cal) : Var::Float;
}

void LogMap::setKiv(Kiv* kiv)
{
    KivItem::setKiv(kiv);
    if (m_target)
        m_target->setKiv(kiv);
}

void LogMap::parameterIndexChanged(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_logParam == oldIndex)
        m_logParam = newIndex;
}

void LogMap::mapIndexChanged(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (m_mapBase == oldIndex)
        m_mapBase = newIndex;
}

MetaObject* LogMap::getMapBase() const
{
    return getKiv() ? getKiv()->getMap(m_mapBase) : nullptr;
}

MetaObject* LogMap::getLogParam() const
{
    return getKiv() ? getKiv()->getParameter(m_logParam) : nullptr;
}

LogMapTarget* LogMap::getTarget() const
{
    if (!m_target)
        m_target = std::make_unique<LogMapTarget>(getKiv(), const_cast<LogMap*>(this), getDisplayName(nullptr));
    return m_target.get();
}

bool LogMap::hasSameSettings(const LogMap& other) const
{
    return m_mapBase == other.m_mapBase && m_logParam == other.m_logParam;
}

} // namespace orvocom
