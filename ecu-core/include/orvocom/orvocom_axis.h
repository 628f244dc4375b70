#pragma once
// One dimension of a map or a table: where its breakpoints come from (a table of the
// calibration, options holding start, step and count, a fixed start and step, or a fixed list)
// and the channel whose live value runs along it. An axis lives inside the object that owns it
// and answers the value operations of a one-dimensional object, so that grids, graphs and tools
// treat it like any other object. Missing options, tables, channels or user scalars make each
// operation take its fallback; nothing here throws except the two fixed-value setters.

#include <cstdint>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_units_unitid.h"
#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

class Formater;
class KivArchive;

/// An owned display format; a copy gets a format of its own built from the same text.
class FormaterMixin
{
public:
    FormaterMixin() = default;
    FormaterMixin(const FormaterMixin& other);
    FormaterMixin& operator=(const FormaterMixin&) = delete;
    virtual ~FormaterMixin();

    const Formater* format() const { return m_format.get(); }

protected:
    std::unique_ptr<Formater> m_format;
};

/// What an axis resolves through options, kept while the selecting option's raw value stays
/// the same (same type and payload); never stored.
struct AxisLazyData
{
    mutable orvo::String displayNameCache;
    mutable Var channelKey;
    mutable orvo::GuardedPtr<MetaObject> channelCache;
    mutable Var tableKey;
    mutable orvo::GuardedPtr<MetaObject> tableCache;
};

class Axis : public MetaObject, public FormaterMixin, protected AxisLazyData
{
public:
    using MetaObject::getComCode;
    /// Bits of the flag encoding of the source word (bit 12 set); without bit 12 the word is a mode.
    enum SourceFlag : std::int32_t {
        CountFromOptionFlag = 0x100,
        StartFromOptionFlag = 0x200,
        StepFromOptionFlag = 0x400,
        TableSourcedFlag = 0x800,
        FlagEncoding = 0x1000,
    };
    enum SourceMode : std::int32_t { OptionsMode = 1, TableMode = 2, FixedValuesMode = 3 };

    explicit Axis(Kiv* kiv = nullptr);
    Axis(const Axis& other);
    ~Axis() override;

    Axis* clone() const override { return new Axis(*this); }
    Axis* asAxis() const override { return const_cast<Axis*>(this); }
    /// 0 display name, 4 name, 6 the channel's display name, else the table's, else the axis's.
    orvo::String getText(std::int32_t field, ICalibration* cal = nullptr) const override;
    std::int32_t getAxisCount(ICalibration* cal = nullptr) const override { return 1; }
    std::int32_t getElementCount(ICalibration* cal = nullptr) const override;
    bool isWritable(ICalibration* cal = nullptr) const override;
    MetaObject* getAxis(std::int32_t index, ICalibration* cal = nullptr) const override
    {
        return const_cast<Axis*>(this);
    }
    Var readRaw(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    Var readLoadedRaw(const Axes& axes, ICalibration* cal = nullptr) const override;
    /// The breakpoint's value; a computed breakpoint has one even where it has no raw value.
    Var readReal(const Axes& axes, std::int32_t* status, ICalibration* cal = nullptr) const override;
    using MetaObject::readReal;
    /// Without a table: the step option at positions after 0, the start option at 0.
    bool writeRaw(const Var& raw, const Axes& axes, std::uint8_t state, ICalibration* cal = nullptr) const override;
    Var stepRaw(const Var& raw, std::int32_t steps, const Axes& axes, ICalibration* cal = nullptr) const override;
    /// The raw value of a computed breakpoint is the start or step option's; the position decides.
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    orvo::String rawToText(const Var& raw, const Axes& axes, std::int32_t decimals,
                           ICalibration* cal = nullptr) const override;
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    void getRawLimits(Var* minimum, Var* maximum, const Axes& axes, ICalibration* cal = nullptr) const override;
    void getRealLimits(Var* minimum, Var* maximum, const Axes& axes, bool useStored,
                       ICalibration* cal = nullptr) const override;
    /// The source, the user scalar, the count, start and step options, the two indirect options.
    std::int32_t getDependencyCount(ICalibration* cal = nullptr) const override { return 7; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// Without a table: no address, element size 1.
    EcuDataRef getComCode(const Axes& axes, ICalibration* cal = nullptr) const override;
    MetaObject* getAxisChannel(std::int32_t axis, ICalibration* cal = nullptr) const override;
    const orvo::units::UnitID& getUnits(ICalibration* cal = nullptr) const override;
    std::uint32_t getRawType(ICalibration* cal = nullptr) const override;
    std::uint32_t getRealType() const override;
    orvo::String realToText(const Var& real, const Axes& axes, std::int32_t decimals,
                            ICalibration* cal = nullptr) const override;
    std::int32_t getDecimalPlaces(ICalibration* cal = nullptr) const override;
    /// The longer text of the last and the first breakpoint (the last when equally long).
    orvo::String getSampleText(std::int32_t decimals, ICalibration* cal = nullptr) const override;
    Kiv* getKiv() const override { return m_kiv; }
    bool isFractional(ICalibration* cal = nullptr) const override;
    UserScalar* getUserScalar(ICalibration* cal = nullptr) const override;
    /// "table: channel" for a table-sourced axis whose channel shows another name.
    orvo::String getDisplayName(ICalibration* cal = nullptr) const override;
    bool isInCalibrationRegion() const override;
    bool hasVariableSize(ICalibration* cal = nullptr) const override;
    ICalibration* getCalibration() const override;

    void setKiv(Kiv* kiv) { m_kiv = kiv; }

    // The source.
    bool isTableSourced() const;
    bool countFromOption() const;
    bool startFromOption() const;
    bool stepFromOption() const;
    /// -1 when the value does not come from an option.
    std::int32_t getCountOptionIndex() const;
    std::int32_t getStartOptionIndex() const;
    std::int32_t getStepOptionIndex() const;
    Option* getCountOption() const;
    Option* getStartOption() const;
    Option* getStepOption() const;
    Option* getIndirectChannelOption() const;
    Option* getIndirectTableOption() const;
    bool hasIndirectChannelOption() const { return m_indirectChannelOptionIndex != -1; }
    bool hasIndirectTableOption() const { return m_indirectTableOptionIndex != -1; }
    Table* getTable(ICalibration* cal = nullptr) const;
    /// A channel of the definition, or the object an indirect option points at.
    MetaObject* getChannel(ICalibration* cal = nullptr) const;
    std::int32_t getChannelIndex() const;
    /// The stored word: the number of points, or the count option's index.
    std::int32_t getPointCount() const { return m_pointCount; }
    /// The larger (unsigned) of the stored word and the table's axis's, or the stored maximum
    /// when the count comes from an option.
    std::int32_t getMaxPointCount() const;
    Var getFixedStart() const { return Var::fromDouble(m_start); }
    Var getFixedStep() const { return Var::fromDouble(m_step); }
    Var computedStart(ICalibration* cal = nullptr) const;
    /// A fixed step of all zero bits counts as 1.0; a user scalar's offset does not enter it.
    Var computedStep(ICalibration* cal = nullptr) const;
    Var computedValue(std::int32_t index, ICalibration* cal = nullptr) const;

    // Fields as the definition file and the readers set them.
    std::int32_t sourceFlags() const { return m_sourceFlags; }
    void setSourceFlags(std::int32_t flags) { m_sourceFlags = flags; }
    /// Replaces the low byte of the source word.
    void setSourceMode(std::uint8_t mode) { m_sourceFlags = (m_sourceFlags & ~0xFF) | mode; }
    void setPointCount(std::int32_t count) { m_pointCount = count; }
    void setMaxPointCount(std::int32_t count) { m_maxPointCount = count; }
    std::int32_t storedMaxPointCount() const { return m_maxPointCount; }
    /// Throws orvo::Exception when the start comes from an option.
    void setFixedStart(const Var& value);
    /// Throws orvo::Exception when the step comes from an option.
    void setFixedStep(const Var& value);
    /// The option index when the start (step) comes from an option, else the fixed value.
    void setStartValue(const Var& value);
    void setStepValue(const Var& value);
    /// Mode 3 with the list's length as point count and maximum.
    void setFixedValues(std::vector<Var> values);
    const std::vector<Var>& fixedValues() const { return m_fixedValues; }
    std::int32_t sourceIndex() const { return m_sourceIndex; }
    void setSourceIndex(std::int32_t index) { m_sourceIndex = index; }
    std::int32_t userScalarIndex() const { return m_userScalarIndex; }
    void setUserScalarIndex(std::int32_t index) { m_userScalarIndex = index; }
    const orvo::units::UnitID& ownUnits() const { return m_units; }
    void setUnits(const orvo::units::UnitID& units) { m_units = units; }
    std::int32_t indirectChannelOptionIndex() const { return m_indirectChannelOptionIndex; }
    /// Forgets the channel resolved before.
    void setIndirectChannelOptionIndex(std::int32_t index);
    std::int32_t indirectTableOptionIndex() const { return m_indirectTableOptionIndex; }
    void setIndirectTableOptionIndex(std::int32_t index);
    const orvo::String& formatText() const { return m_formatText; }
    void setFormatText(const orvo::String& text);

    // Renumbering after items of a kind moved.
    void renumberOption(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberTable(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberChannel(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex);

    // Definition-file forms: the channel-table form, the map axis form (32-bit count and
    // flags) and the table axis form (16-bit); each ends with the save warnings of its version.
    void serialize(KivArchive& ar);
    void serializeLegacy32(KivArchive& ar);
    void serializeLegacy16(KivArchive& ar);
    void checkFileVersion(KivArchive& ar) const;

private:
    Option* option(std::int32_t index) const;
    Table* resolveIndirectTable(ICalibration* cal) const;
    MetaObject* resolveIndirectChannel(ICalibration* cal) const;
    /// The step option at positions after 0, the start option at 0.
    Option* optionAt(const Axes& axes) const;
    void rebuildFormat();
    void serializeTail(KivArchive& ar, bool wideIndexes);

    Kiv* m_kiv = nullptr;
    std::int32_t m_pointCount = 0;
    std::int32_t m_maxPointCount = 0;
    std::int32_t m_sourceFlags = 0;
    double m_start = 0.0;
    double m_step = 1.0;
    std::int32_t m_sourceIndex = -1;
    std::int32_t m_userScalarIndex = -1;
    orvo::units::UnitID m_units;
    std::int32_t m_indirectChannelOptionIndex = -1;
    std::int32_t m_indirectTableOptionIndex = -1;
    orvo::String m_formatText;
    std::vector<Var> m_fixedValues;
};

} // namespace orvocom
