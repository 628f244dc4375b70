// Log maps in the definition file. The tertiary channel, its window and the identifier text are
// not part of the record.

#include "orvocom/orvocom_logmap.h"

#include "orvocom/orvocom_kivarchive.h"
#include "orvocom/orvocom_kivelements.h"

#include <cstring>

namespace orvocom {

namespace {

constexpr std::int32_t FirstPaddingFreeVersion = 17;
constexpr std::size_t PaddedRecordSize = 227;

} // namespace

void LogMap::serialize(KivArchive& ar)
{
    const bool loading = ar.isLoading();
    const std::size_t start = ar.position();
    orvo::String name = getName();
    ar.serializeTextOrFixed(name, 20);
    std::int32_t mapBase = m_mapBase, logParam = m_logParam, removeTime = m_removeTime, weightTime = m_weightTime;
    std::int32_t secondary = m_secondaryEnabled ? m_secondaryParam : -1;
    serializeInt32(ar, mapBase);
    serializeInt32(ar, logParam);
    serializeInt32(ar, removeTime);
    serializeInt32(ar, weightTime);
    serializeInt32(ar, secondary);
    double secondaryMin = m_secondaryMin, secondaryMax = m_secondaryMax;
    serializeDouble(ar, secondaryMin);
    serializeDouble(ar, secondaryMax);
    std::int16_t site = std::int16_t(m_siteAccuracy), weight100 = std::int16_t(m_weight100);
    serializeInt16(ar, site);
    serializeInt16(ar, weight100);
    std::int32_t filter = std::int32_t(m_filterType);
    serializeInt32(ar, filter);
    std::int16_t limit = std::int16_t(m_filterLimit);
    serializeInt16(ar, limit);
    std::uint8_t modMap = m_useModMap ? 1 : 0;
    ar.moveBytes(&modMap, 1);
    double changes[4] = {m_maxAbsoluteChange, m_maxPercentChange, m_maxAbsoluteChangeNeg, m_maxPercentChangeNeg};
    for (double& c : changes)
        serializeDouble(ar, c);
    if (ar.version() < FirstPaddingFreeVersion) {
        const std::size_t used = ar.position() - start;
        if (used < PaddedRecordSize) {
            std::uint8_t padding[PaddedRecordSize] = {};
            ar.moveBytes(padding, PaddedRecordSize - used);
        }
    }
    if (!loading)
        return;
    KivItem::setName(name);
    setMapBaseIndex(mapBase);
    setLogParamIndex(logParam);
    setRemoveTimeMs(removeTime);
    setWeightTimeMs(weightTime);
    setSecondaryParamIndex(secondary);
    setSecondaryWindow(secondaryMin, secondaryMax);
    setSiteAccuracyPercent(site);
    setWeight100Percent(weight100);
    setFilterType(filter == 0 ? LogMapFilterType::Proportional : LogMapFilterType::BellShaped);
    setFilterLimit(limit);
    setUseModifierMap(modMap != 0);
    setMaxAbsoluteChange(changes[0]);
    setMaxPercentChange(changes[1]);
    setMaxAbsoluteChangeNegative(changes[2]);
    setMaxPercentChangeNegative(changes[3]);
}

} // namespace orvocom
