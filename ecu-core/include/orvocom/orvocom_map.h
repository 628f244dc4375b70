#pragma once
// A map of the definition: scaled values over the two axes it owns (x is axis 0, y axis 1).

#include <array>

#include "orvocom/orvocom_axis.h"
#include "orvocom/orvocom_comtype.h"

namespace orvocom {

class Map : public ComType
{
public:
    explicit Map(Kiv* kiv = nullptr);
    Map(Kiv* kiv, const orvo::String& name, const EcuDataRef& dataRef = EcuDataRef{});
    Map(const Map& other);

    int accept(orvo::Visitor& visitor) override;
    Map* clone() const override { return new Map(*this); }
    Map* asMap() const override { return const_cast<Map*>(this); }
    KivObjectId getObjectType() const override { return MapId; }
    std::int32_t getAxisCount(ICalibration* = nullptr) const override { return 2; }
    /// 0 to 2 as a scaled object, then the x axis's seven, then the y axis's.
    std::int32_t getDependencyCount(ICalibration* cal = nullptr) const override;
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    void setKiv(Kiv* kiv) override;
    /// The scaled-object record, both axes in their map form, the three words, the map code
    /// and the axes' user scalars.
    void serialize(KivArchive& ar) override;
    MetaObject* getAxisByIndex(std::int32_t index, ICalibration* = nullptr) const override;
    void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex) override;

    Axis& xAxis() { return m_xAxis; }
    const Axis& xAxis() const { return m_xAxis; }
    Axis& yAxis() { return m_yAxis; }
    const Axis& yAxis() const { return m_yAxis; }

    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex);
    /// The item's own option references, then both axes'.
    void renumberOption(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberTable(std::int32_t oldIndex, std::int32_t newIndex);

    // For the readers: counts are 16-bit, a mode replaces the low byte of the source word, a
    // start or step that comes from an option is the option's index.
    void setXPointCount(std::uint16_t count) { m_xAxis.setPointCount(count); }
    void setYPointCount(std::uint16_t count) { m_yAxis.setPointCount(count); }
    void setXSourceMode(std::uint8_t mode) { m_xAxis.setSourceMode(mode); }
    void setYSourceMode(std::uint8_t mode) { m_yAxis.setSourceMode(mode); }
    void setXStart(const Var& value) { m_xAxis.setStartValue(value); }
    void setYStart(const Var& value) { m_yAxis.setStartValue(value); }
    void setXStep(const Var& value) { m_xAxis.setStepValue(value); }
    void setYStep(const Var& value) { m_yAxis.setStepValue(value); }
    void setXSourceIndex(std::int32_t index) { m_xAxis.setSourceIndex(index); }
    void setYSourceIndex(std::int32_t index) { m_yAxis.setSourceIndex(index); }
    /// Negative gives -1.
    void setXUserScalarIndex(std::int16_t index) { m_xAxis.setUserScalarIndex(index < 0 ? -1 : index); }
    void setYUserScalarIndex(std::int16_t index) { m_yAxis.setUserScalarIndex(index < 0 ? -1 : index); }
    void setWords(std::int32_t a, std::int32_t b, std::int32_t c) { m_words = {a, b, c}; }
    const std::array<std::int32_t, 3>& words() const { return m_words; }
    /// False, and nothing changed, for a code of 128 or above.
    bool setMapCode(std::uint16_t code);
    std::uint16_t mapCode() const { return m_mapCode; }

    std::int32_t getXPointCount() const { return m_xAxis.getPointCount(); }
    std::int32_t getYPointCount() const { return m_yAxis.getPointCount(); }
    bool xStartFromOption() const { return m_xAxis.startFromOption(); }
    std::int32_t xStartOptionIndex() const { return m_xAxis.getStartOptionIndex(); }
    bool xStepFromOption() const { return m_xAxis.stepFromOption(); }
    std::int32_t xStepOptionIndex() const { return m_xAxis.getStepOptionIndex(); }
    bool yStartFromOption() const { return m_yAxis.startFromOption(); }
    std::int32_t yStartOptionIndex() const { return m_yAxis.getStartOptionIndex(); }
    bool yStepFromOption() const { return m_yAxis.stepFromOption(); }
    std::int32_t yStepOptionIndex() const { return m_yAxis.getStepOptionIndex(); }

    /// The attribute "fuel", or the display name "fuel" or "fuel throttle" in any case.
    bool isFuelMap() const;

private:
    std::uint16_t m_mapCode = 0;
    Axis m_xAxis;
    Axis m_yAxis;
    std::array<std::int32_t, 3> m_words{};
};

} // namespace orvocom
