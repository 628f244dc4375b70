#pragma once
// A channel table: an ordered list of the definition's channels, shown and edited as one
// table along a built-in axis; each value operation asks the channel of its position.

#include <cstdint>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class KivArchive;

class ParameterTable : public KivItem
{
public:
    explicit ParameterTable(Kiv* kiv = nullptr, const orvo::String& name = {});
    ParameterTable(const ParameterTable& other);

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    ParameterTable* clone() const override { return new ParameterTable(*this); }
    ParameterTable* asParameterTable() const override { return const_cast<ParameterTable*>(this); }
    KivObjectId getObjectType() const override { return ParameterTableId; }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return 1; }
    MetaObject* getAxis(std::int32_t index, ICalibration* = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&m_axis) : nullptr;
    }
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override { return m_axis.getElementCount(cal); }
    /// The item's own, the axis, then one per channel index.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override
    {
        return std::int32_t(m_indices.size()) + 2;
    }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* cal = nullptr) const override;
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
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
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    /// Empties the channels, rebinds the item and the axis and resolves again.
    void setKiv(Kiv* kiv) override;

    // Renumbering after items of a kind moved.
    /// The channel indices (and the axis's channel) move with the channels.
    virtual void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void renumberTable(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void renumberOption(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void renumberOther(std::int32_t oldIndex, std::int32_t newIndex);
    virtual void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex);

    /// Count 0 empties the table.
    void setChannels(std::size_t count, const std::int16_t* indices);
    const std::vector<std::int16_t>& channelIndices() const { return m_indices; }
    /// Sizes the axis to the indices and finds each channel (null for -1 or out of range).
    void resolveChannels();
    /// The definition-file record: name, the axis (before V3.23 its start, step and channel
    /// only), the channel indexes. Reading ends by resolving the channels.
    void serialize(KivArchive& ar);
    /// Null for a negative index or one beyond the channels.
    Parameter* channelAt(std::int16_t index) const;
    Axis& axis() { return m_axis; }
    const Axis& axis() const { return m_axis; }

private:
    /// The channel of the position's first index.
    Parameter* channelOf(const Axes& axes) const;

    std::vector<std::int16_t> m_indices;
    std::vector<orvo::GuardedPtr<Parameter>> m_channels;
    Axis m_axis;
};

} // namespace orvocom
