#pragma once
// A table of the definition: scaled values along one axis it owns. A table that serves as the
// breakpoints of some axis is looked up inversely (the live value is found among its values).

#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Table : public ComType
{
public:
    explicit Table(Kiv* kiv = nullptr);
    Table(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef = EcuDataRef{});
    Table(const Table& other);

    int accept(orvo::Visitor& visitor) override;
    Table* clone() const override { return new Table(*this); }
    Table* asTable() const override { return const_cast<Table*>(this); }
    KivObjectId getObjectType() const override { return TableId; }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return 1; }
    /// 0 to 2 as a scaled object, then the axis's seven.
    std::int32_t getDependencyCount(ICalibration* cal = nullptr) const override;
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The attribute "invert_lookup" when present (a text that is no boolean counts as true),
    /// else whether the table serves some axis; decided once.
    bool isInvertLookup(ICalibration* cal = nullptr) const override;
    /// Inverse-looked-up with an indirect axis: converted like the channel of its axis.
    bool usesLinkedConversion(ICalibration* cal = nullptr) const override;
    void setKiv(Kiv* kiv) override;
    /// The scaled-object record, the axis in its table form and the axis's user scalar.
    void serialize(KivArchive& ar) override;
    MetaObject* getAxisByIndex(std::int32_t index, ICalibration* = nullptr) const override
    {
        return index == 0 ? const_cast<Axis*>(&m_axis) : nullptr;
    }
    /// Once loading has finished: the option named by "axis_x_param_cc" becomes the axis's
    /// indirect channel option.
    void resetConversion() override;
    void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex) override;

    Axis& axis() { return m_axis; }
    const Axis& axis() const { return m_axis; }

    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex);
    /// The item's own option references, then the axis's.
    void renumberOption(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberTable(std::int32_t oldIndex, std::int32_t newIndex);

    // For the readers.
    void setPointCount(std::uint16_t count) { m_axis.setPointCount(count); }
    void setSourceMode(std::uint8_t mode) { m_axis.setSourceMode(mode); }
    void setStart(const Var& value) { m_axis.setStartValue(value); }
    void setStep(const Var& value) { m_axis.setStepValue(value); }
    void setSourceIndex(std::int32_t index) { m_axis.setSourceIndex(index); }
    bool setAxisUserScalarIndex(std::int32_t index);

    std::int32_t getPointCount() const { return m_axis.getPointCount(); }
    bool startFromOption() const { return m_axis.startFromOption(); }
    std::int32_t startOptionIndex() const { return m_axis.getStartOptionIndex(); }
    bool stepFromOption() const { return m_axis.stepFromOption(); }
    std::int32_t stepOptionIndex() const { return m_axis.getStepOptionIndex(); }
    std::int32_t getAxisChannelIndex() const { return m_axis.getChannelIndex(); }
    bool hasIndirectAxis() const { return m_axis.hasIndirectChannelOption() || m_axis.hasIndirectTableOption(); }
    /// Some axis of the definition takes its breakpoints from this table; decided once.
    bool isAxisTable() const;

private:
    Axis m_axis;
    mutable std::int32_t m_isAxisTableCache = -1;
    mutable std::int32_t m_invertLookupCache = -1;
};

} // namespace orvocom
