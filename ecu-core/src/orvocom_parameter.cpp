#include "orvocom/orvocom_parameter.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"
#include "orvocom/orvocom_map.h"

#include <stdexcept>

namespace orvocom {

int Parameter::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Parameter>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

MetaObject* Parameter::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index <= 2)
        return ComType::getDependency(index, cal);
    if (index == 3)
        return getKiv() ? getKiv()->getMap(std::int32_t(m_linkedMapNumber) - 1) : nullptr;
    throw std::out_of_range("Channel::getDependency");
}

void Parameter::clearCaches()
{
    ComType::clearCaches();
    m_lowestReal = Var();
    m_highestReal = Var();
}

void Parameter::serialize(KivArchive& ar)
{
    serializeComType(ar);
    std::int16_t number = std::int16_t(m_linkedMapNumber);
    serializeInt16(ar, number);
    // V3.09 to V3.11 records end at the map number; their readers derive the kind.
    constexpr std::int32_t FirstLinkedMapKindVersion = 13;
    if (ar.version() >= FirstLinkedMapKindVersion)
        ar.moveBytes(&m_linkedMapKind, 1);
    if (ar.isLoading())
        m_linkedMapNumber = std::uint16_t(number);
    serializeComTypeTrailer(ar);
}

Map* Parameter::getLinkedMap() const
{
    const Kiv* kiv = getKiv();
    if (!kiv)
        return nullptr;
    return kiv->getMap(kiv->hasChannelMapLinks() ? std::int32_t(m_linkedMapNumber) - 1 : getIndex());
}

std::uint8_t Parameter::getLinkedMapKind() const
{
    const Kiv* kiv = getKiv();
    if (kiv && !kiv->hasChannelMapLinks()) {
        if (const Map* map = getLinkedMap())
            return map->isFuelMap() ? 1 : 2;
    }
    return m_linkedMapKind;
}

void Parameter::onMapMoved(std::int32_t oldIndex, std::int32_t newIndex)
{
    if (std::int32_t(m_linkedMapNumber) - 1 == oldIndex)
        m_linkedMapNumber = std::uint16_t(newIndex + 1);
}

void Parameter::extendSeenRange(const Var& real)
{
    refreshCaches();
    if (!m_hasLowest || real < lowestSeen()) {
        m_lowestRaw = realToRaw(real, Axes::empty(), nullptr);
        m_hasLowest = true;
        m_lowestReal = Var();
    }
    if (!m_hasHighest || real > highestSeen()) {
        m_highestRaw = realToRaw(real, Axes::empty(), nullptr);
        m_hasHighest = true;
        m_highestReal = Var();
    }
}

Var Parameter::lowestSeen() const
{
    if (m_lowestReal.isUndefined())
        m_lowestReal = rawToReal(m_lowestRaw, Axes::empty(), nullptr);
    return m_lowestReal;
}

Var Parameter::highestSeen() const
{
    if (m_highestReal.isUndefined())
        m_highestReal = rawToReal(m_highestRaw, Axes::empty(), nullptr);
    return m_highestReal;
}

void Parameter::resetLowestSeen()
{
    m_lowestRaw = getRawMaximum(nullptr);
    m_hasLowest = false;
    m_lowestReal = Var();
}

void Parameter::resetHighestSeen()
{
    m_highestRaw = getRawMinimum(nullptr);
    m_hasHighest = false;
    m_highestReal = Var();
}

void Parameter::resetSeenRange()
{
    resetLowestSeen();
    resetHighestSeen();
}

} // namespace orvocom
