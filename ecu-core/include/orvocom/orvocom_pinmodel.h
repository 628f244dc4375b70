#pragma once
// The pin models through which pin-selector options name their values: the values an option can
// take (analogue channels, output pins, PWM channels, switch inputs), the connector pin each one
// reaches and what else uses it, and the value's text both ways. A calibration makes one per
// kind on first request, from its pin-out definition; the models never write to it.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvocom/orvocom_pinusage.h"

namespace orvocom {

class ICalibration;
class MetaObject;
class Option;

class PinModel : public orvo::Model
{
public:
    struct Row
    {
        std::int32_t value = 0;
        orvo::String name;
        /// Shown and compared.
        orvo::String label;
        std::uint64_t namingMask = 0;
        const MetaObject* object = nullptr;
        std::uint64_t bitMask = 0;
        /// "OFF" and "ON" for the fixed switch entries.
        orvo::String shortText;
        /// For a PWM entry, the option that routes it to an output pin.
        const Option* selector = nullptr;
        PinUsage usage;
        orvo::String connectorPin;
    };

    explicit PinModel(ICalibration* calibration);
    ~PinModel() override;

    int rowCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    int columnCount(const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String columnName(int column, const orvo::ModelIndex& parent = orvo::ModelIndex::invalid()) const override;
    orvo::String text(const orvo::ModelIndex& index, int role = orvo::RoleDisplay) const override;
    bool cellColour(const orvo::ModelIndex& index, int role, std::uint32_t& colour) const override;

    // Appended after orvo::Model's operations.
    virtual bool canInvert(std::int32_t value) const { return value != 0; }
    bool isInverted(std::int32_t value) const { return value < 0 && canInvert(value); }
    virtual void rebuild() = 0;
    /// Fills the row's connector pin and usage.
    virtual void computeRowUsage(Row& row) const = 0;

    /// The first row of the value, else of its negation; -1 when neither.
    int indexOfValue(std::int32_t value) const;
    /// Clears the dirty flag; computes the row's usage when needed; null out of range.
    const Row* rowAt(int row) const;
    std::int32_t valueAt(int row) const;
    /// The row's label, "!label (Inverted)" for an inverted value, or the number in decimal.
    orvo::String valueToText(std::int64_t value) const;
    /// The value of the row whose label equals the text (without regard to case), the negated
    /// value for "!label" or "!label (Inverted)"; 0 when no row matches.
    std::int64_t textToValue(const orvo::String& text) const;

    std::int32_t minimum() const { return m_minimum; }
    std::int32_t maximum() const { return m_maximum; }
    ICalibration* calibration() const { return m_calibration.get(); }

protected:
    /// Column 0's title.
    virtual orvo::String itemTitle() const { return orvo::translate(L"Item"); }
    /// Adds a row made in a numbered loop, with its usage computed now.
    void addComputedRow(Row row);
    /// Refills the value map; the end of every rebuild.
    void finishRebuild();
    /// The usage of the pin with these numbers, or of a pin made for them when none exists.
    void usageFor(Row& row, const EcuDefExtension::Pin* pin, const EcuDefExtension::Pin& made) const;

    mutable std::vector<Row> m_rows;
    std::int32_t m_minimum = -128;
    std::int32_t m_maximum = 127;

private:
    void invalidate();

    orvo::GuardedPtr<ICalibration> m_calibration;
    mutable bool m_dirty = false;
    std::unordered_map<std::int32_t, std::size_t> m_byValue;
    orvo::SignalConnection m_changesConnection;
    orvo::SignalConnection m_pinoutConnection;
};

/// Channels "Analog 00" ... of the definition, up to the first missing one.
class A2DPinModel : public PinModel
{
public:
    explicit A2DPinModel(ICalibration* calibration);
    bool canInvert(std::int32_t) const override { return false; }
    void rebuild() override;
    void computeRowUsage(Row& row) const override;

protected:
    orvo::String itemTitle() const override { return orvo::translate(L"Analog Channel"); }
};

/// "Unassigned" and the output pins O1 to O126.
class OutPinModel : public PinModel
{
public:
    explicit OutPinModel(ICalibration* calibration);
    void rebuild() override;
    void computeRowUsage(Row& row) const override;

protected:
    orvo::String itemTitle() const override { return orvo::translate(L"Output Pin"); }
};

/// "Unassigned" and the PWM channels whose options "PWM<n>" or "Out PWM<n>" exist.
class PwmPinModel : public PinModel
{
public:
    explicit PwmPinModel(ICalibration* calibration);
    void rebuild() override;
    void computeRowUsage(Row& row) const override;

protected:
    orvo::String itemTitle() const override { return orvo::translate(L"PWM Channel"); }
};

/// "Always OFF", "Always ON" and one entry per bit of the channels "Switches#1" to "Switches#17".
class SwitchModel : public PinModel
{
public:
    explicit SwitchModel(ICalibration* calibration);
    bool canInvert(std::int32_t value) const override { return value != 0 && value != -128; }
    void rebuild() override;
    void computeRowUsage(Row& row) const override;

protected:
    orvo::String itemTitle() const override { return orvo::translate(L"Switch"); }
};

} // namespace orvocom
