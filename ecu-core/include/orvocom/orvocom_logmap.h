#pragma once
// A log map collects logged values of one channel over the cells of a base map of the
// definition; its target values are shown as an object of their own, the log-map target.

#include <cstdint>
#include <memory>

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class LogMap;

class LogMapTarget : public KivItem
{
public:
    LogMapTarget(Kiv* kiv, LogMap* logMap, const orvo::String& name);

    int accept(orvo::Visitor& visitor) override;
    LogMapTarget* clone() const override { return new LogMapTarget(*this); }
    LogMapTarget* asLogMapTarget() const override { return const_cast<LogMapTarget*>(this); }
    LogMap* getLogMap(ICalibration* cal = nullptr) const override { return m_logMap; }
    KivObjectId getObjectType() const override { return LogMapTargetId; }
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    void setLogMap(LogMap* logMap) { m_logMap = logMap; }

private:
    LogMap* m_logMap;
};

class LogMap : public KivItem
{
public:
    explicit LogMap(Kiv* kiv = nullptr, const orvo::String& name = {});
    LogMap(const LogMap& other);
    ~LogMap() override;

    int accept(orvo::Visitor& visitor) override;
    LogMap* clone() const override { return new LogMap(*this); }
    LogMap* asLogMap() const override { return const_cast<LogMap*>(this); }
    LogMap* getLogMap(ICalibration* cal = nullptr) const override { return const_cast<LogMap*>(this); }
    KivObjectId getObjectType() const override { return LogMapId; }
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override;
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The log parameter's, else a 32-bit float.
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    void setKiv(Kiv* kiv) override;

    /// The definition renumbered its channels: references to the old index take the new one.
    virtual void parameterIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void mapIndexChanged(std::int32_t oldIndex, std::int32_t newIndex);

    std::int32_t mapBaseIndex() const { return m_mapBase; }
    void setMapBaseIndex(std::int32_t index) { m_mapBase = index; }
    std::int32_t logParamIndex() const { return m_logParam; }
    void setLogParamIndex(std::int32_t index) { m_logParam = index; }
    MetaObject* getMapBase() const;
    MetaObject* getLogParam() const;
    /// Created on first request; owned here.
    LogMapTarget* getTarget() const;
    /// The settings that decide whether two log maps keep the same data.
    bool hasSameSettings(const LogMap& other) const;

private:
    std::int32_t m_mapBase = 0;
    std::int32_t m_logParam = -1;
    mutable std::unique_ptr<LogMapTarget> m_target;
};

} // namespace orvocom
