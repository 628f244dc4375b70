#pragma once
// A log map collects logged values of one channel (the log parameter) over the cells of a base
// map of the definition; the calibration keeps a value and a weight per cell, and a target per
// cell that the log-map target shows as an object of its own. References to other items are
// indexes, renumbered by the definition; missing items, definitions or calibrations make reads
// empty and accessors null, never an error.

#include <cstdint>
#include <memory>

#include "orvocom/orvocom_kivitem.h"

namespace orvo {
class Archive;
}

namespace orvocom {

class KivArchive;
class LogMap;

enum class LogMapFilterType : std::int32_t { Proportional = 0, BellShaped = 1 };

class LogMapTarget : public KivItem
{
public:
    LogMapTarget(Kiv* kiv, LogMap* logMap, const orvo::String& name);

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    LogMapTarget* clone() const override { return new LogMapTarget(*this); }
    LogMapTarget* asLogMapTarget() const override { return const_cast<LogMapTarget*>(this); }
    LogMap* getLogMap(ICalibration* cal = nullptr) const override { return m_logMap; }
    KivObjectId getObjectType() const override { return LogMapTargetId; }
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override;
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* = nullptr) const override { return true; }
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override;
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    /// The state is not used.
    bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const override;
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored,
                       ICalibration* cal = nullptr) const override;
    /// 0 the item's own, 1 the log map.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 2; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    Var readReal(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    void setLogMap(LogMap* logMap) { m_logMap = logMap; }

private:
    MetaObject* logParam() const;

    LogMap* m_logMap;
};

class LogMap : public KivItem
{
public:
    explicit LogMap(Kiv* kiv = nullptr, const orvo::String& name = {});
    /// Every field; the target is made again on request.
    LogMap(const LogMap& other);
    ~LogMap() override;

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    LogMap* clone() const override { return new LogMap(*this); }
    LogMap* asLogMap() const override { return const_cast<LogMap*>(this); }
    LogMap* getLogMap(ICalibration* cal = nullptr) const override { return const_cast<LogMap*>(this); }
    KivObjectId getObjectType() const override { return LogMapId; }
    /// 3 the identifier; others as any item.
    orvo::String getText(std::int32_t field, ICalibration* cal = nullptr) const override;
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override;
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* = nullptr) const override { return true; }
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The cell (row the first index, column the second) as a float while its weight is above 0.
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    /// Stores the value as a float with weight 0.
    bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const override;
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    /// An empty text is an empty value that parsed.
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored,
                       ICalibration* cal = nullptr) const override;
    /// The base map, the log parameter, the secondary and the tertiary parameter.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 5; }
    /// Above 4 throws std::out_of_range.
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The log parameter's, else a 32-bit float.
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    /// The float read, converted by the log parameter as it is.
    Var readReal(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    std::int32_t getDecimalPlaces(ICalibration* cal = nullptr) const override;
    void setKiv(Kiv* kiv) override;

    // Appended after KivItem's operations; the definition calls them when it renumbers items.
    /// References to the old channel index take the new one.
    virtual void parameterIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void mapIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void otherIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);
    /// The item's own option reference.
    virtual void itemIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);

    // The referenced items: null without a definition, out of range or (the secondary and
    // tertiary parameters) while not enabled.
    Map* getMapBase() const;
    Parameter* getLogParam() const;
    Parameter* getSecondaryParam() const;
    Parameter* getTertiaryParam() const;
    /// The item's index, or -1 for null.
    void setMapBase(const MetaObject* map);
    void setLogParam(const MetaObject* channel);
    /// Also enables the parameter while it is set.
    void setSecondaryParam(const MetaObject* channel);
    void setTertiaryParam(const MetaObject* channel);
    std::int32_t mapBaseIndex() const { return m_mapBase; }
    void setMapBaseIndex(std::int32_t index) { m_mapBase = index; }
    std::int32_t logParamIndex() const { return m_logParam; }
    void setLogParamIndex(std::int32_t index) { m_logParam = index; }
    std::int32_t secondaryParamIndex() const { return m_secondaryParam; }
    std::int32_t tertiaryParamIndex() const { return m_tertiaryParam; }
    bool secondaryEnabled() const { return m_secondaryEnabled; }
    bool tertiaryEnabled() const { return m_tertiaryEnabled; }
    void setSecondaryEnabled(bool enabled) { m_secondaryEnabled = enabled; }
    void setTertiaryEnabled(bool enabled) { m_tertiaryEnabled = enabled; }

    /// Negative times store 0.
    std::int32_t removeTimeMs() const { return m_removeTime; }
    void setRemoveTimeMs(std::int32_t ms) { m_removeTime = ms < 0 ? 0 : ms; }
    std::int32_t weightTimeMs() const { return m_weightTime; }
    void setWeightTimeMs(std::int32_t ms) { m_weightTime = ms < 0 ? 0 : ms; }
    double secondaryMinimum() const { return m_secondaryMin; }
    double secondaryMaximum() const { return m_secondaryMax; }
    void setSecondaryWindow(double minimum, double maximum);
    double tertiaryMinimum() const { return m_tertiaryMin; }
    double tertiaryMaximum() const { return m_tertiaryMax; }
    void setTertiaryWindow(double minimum, double maximum);
    /// Percentages and the filter limit are narrowed to 16 bits, then held at 100.
    std::uint16_t siteAccuracyPercent() const { return m_siteAccuracy; }
    void setSiteAccuracyPercent(std::int32_t percent);
    std::uint16_t weight100Percent() const { return m_weight100; }
    void setWeight100Percent(std::int32_t percent);
    std::uint16_t filterLimit() const { return m_filterLimit; }
    void setFilterLimit(std::int32_t limit);
    LogMapFilterType filterType() const { return m_filterType; }
    void setFilterType(LogMapFilterType type) { m_filterType = type; }
    bool useModifierMap() const { return m_useModMap; }
    void setUseModifierMap(bool use) { m_useModMap = use; }
    double maxAbsoluteChange() const { return m_maxAbsoluteChange; }
    double maxPercentChange() const { return m_maxPercentChange; }
    double maxAbsoluteChangeNegative() const { return m_maxAbsoluteChangeNeg; }
    double maxPercentChangeNegative() const { return m_maxPercentChangeNeg; }
    void setMaxAbsoluteChange(double v) { m_maxAbsoluteChange = v; }
    void setMaxPercentChange(double v) { m_maxPercentChange = v; }
    void setMaxAbsoluteChangeNegative(double v) { m_maxAbsoluteChangeNeg = v; }
    void setMaxPercentChangeNegative(double v) { m_maxPercentChangeNeg = v; }
    /// The text of a GUID made when the log map was.
    const orvo::String& uuid() const { return m_uuid; }
    void setUuid(const orvo::String& text) { m_uuid = text; }

    /// Created on first request; owned here.
    LogMapTarget* getTarget() const;
    /// Same kind and name.
    bool isSameAs(const LogMap& other) const;
    /// The settings that decide whether two log maps keep the same data.
    bool hasSameSettings(const LogMap& other) const;

    /// Attributes of the current element; items are stored by display name and found again by
    /// name when a definition is at hand. Missing attributes leave their fields.
    void serialize(orvo::Archive& ar);
    /// The definition-file record; before V3.16 padded to 227 bytes. Reading holds the times,
    /// percentages and filter type within their ranges.
    void serialize(KivArchive& ar);
    /// Negative: no secondary channel.
    void setSecondaryParamIndex(std::int32_t index)
    {
        m_secondaryParam = index < 0 ? -1 : index;
        m_secondaryEnabled = index >= 0;
    }

private:
    Parameter* parameter(std::int32_t index) const;
    /// The raw value in the log parameter's raw type.
    Var asParameterRaw(const Var& raw, const MetaObject& parameter, ICalibration* cal) const;

    std::int32_t m_mapBase = 0;
    std::int32_t m_logParam = -1;
    std::int32_t m_removeTime = 200;
    std::int32_t m_weightTime = 400;
    bool m_secondaryEnabled = false;
    std::int32_t m_secondaryParam = -1;
    double m_secondaryMin = 0;
    double m_secondaryMax = 0;
    bool m_tertiaryEnabled = false;
    std::int32_t m_tertiaryParam = -1;
    double m_tertiaryMin = 0;
    double m_tertiaryMax = 0;
    std::uint16_t m_siteAccuracy = 75;
    std::uint16_t m_weight100 = 25;
    LogMapFilterType m_filterType = LogMapFilterType::Proportional;
    std::uint16_t m_filterLimit = 10;
    bool m_useModMap = false;
    double m_maxAbsoluteChange = 10.0;
    double m_maxPercentChange = 50.0;
    double m_maxAbsoluteChangeNeg = 10.0;
    double m_maxPercentChangeNeg = 50.0;
    orvo::String m_uuid;
    mutable std::unique_ptr<LogMapTarget> m_target;
};

} // namespace orvocom
