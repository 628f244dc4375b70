#include "orvocom/orvocom_map.h"

#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

namespace orvocom {

Map::Map(Kiv* kiv) : ComType(kiv), m_xAxis(kiv), m_yAxis(kiv)
{
}

Map::Map(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef)
    : ComType(kiv, name, dataRef), m_xAxis(kiv), m_yAxis(kiv)
{
}

Map::Map(const Map& other)
    : ComType(other), m_mapCode(other.m_mapCode), m_xAxis(other.m_xAxis), m_yAxis(other.m_yAxis),
      m_words(other.m_words)
{
}

int Map::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Map>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

std::int32_t Map::getDependencyCount(ICalibration* cal) const
{
    return 3 + m_xAxis.getDependencyCount(cal) + m_yAxis.getDependencyCount(cal);
}

MetaObject* Map::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index < 3)
        return ComType::getDependency(index, cal);
    const std::int32_t i = index - 3;
    const std::int32_t xCount = m_xAxis.getDependencyCount(cal);
    return i < xCount ? m_xAxis.getDependency(i, cal) : m_yAxis.getDependency(i - xCount, cal);
}

void Map::setKiv(Kiv* kiv)
{
    ComType::setKiv(kiv);
    m_xAxis.setKiv(kiv);
    m_yAxis.setKiv(kiv);
}

MetaObject* Map::getAxisByIndex(std::int32_t index, ICalibration*) const
{
    switch (index) {
    case 0: return const_cast<Axis*>(&m_xAxis);
    case 1: return const_cast<Axis*>(&m_yAxis);
    default: return nullptr;
    }
}

void Map::serialize(KivArchive& ar)
{
    serializeComType(ar);
    m_xAxis.serializeLegacy32(ar);
    m_yAxis.serializeLegacy32(ar);
    for (std::int32_t& w : m_words)
        serializeInt32(ar, w);
    std::uint8_t code = std::uint8_t(m_mapCode);
    ar.moveBytes(&code, 1);
    std::int16_t xScalar = std::int16_t(m_xAxis.userScalarIndex());
    std::int16_t yScalar = std::int16_t(m_yAxis.userScalarIndex());
    serializeInt16(ar, xScalar);
    serializeInt16(ar, yScalar);
    if (ar.isLoading()) {
        m_mapCode = code;
        setXUserScalarIndex(xScalar);
        setYUserScalarIndex(yScalar);
    }
    serializeComTypeTrailer(ar);
}

void Map::renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex)
{
    ComType::renumberUserScalar(oldIndex, newIndex);
    m_xAxis.renumberUserScalar(oldIndex, newIndex);
    m_yAxis.renumberUserScalar(oldIndex, newIndex);
}

void Map::renumberChannel(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_xAxis.renumberChannel(oldIndex, newIndex);
    m_yAxis.renumberChannel(oldIndex, newIndex);
}

void Map::renumberOption(std::int32_t oldIndex, std::int32_t newIndex)
{
    renumberDynamicNameOption(oldIndex, newIndex);
    m_xAxis.renumberOption(oldIndex, newIndex);
    m_yAxis.renumberOption(oldIndex, newIndex);
}

void Map::renumberTable(std::int32_t oldIndex, std::int32_t newIndex)
{
    m_xAxis.renumberTable(oldIndex, newIndex);
    m_yAxis.renumberTable(oldIndex, newIndex);
}

bool Map::setMapCode(std::uint16_t code)
{
    if (code >= 128)
        return false;
    m_mapCode = code;
    return true;
}

bool Map::isFuelMap() const
{
    if (hasAttribute(L"fuel"))
        return true;
    const orvo::String name = getDisplayName(nullptr);
    return name.CmpNoCase(L"fuel") == 0 || name.CmpNoCase(L"fuel throttle") == 0;
}

} // namespace orvocom
