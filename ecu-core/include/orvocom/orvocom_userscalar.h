#pragma once
// A scaling the user or the definition lays over scaled objects (and axes) on top of their own:
// a linear step whose scalar and offset are fixed or computed from options, or a conversion
// table; then optionally a chained user scalar (fixed, or chosen through an enumerated option);
// then optionally a conversion from the scalar's units to display units.

#include <cstdint>
#include <memory>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kivitem.h"
#include "orvocom/orvocom_linearscale.h"

namespace orvocom {

class KivArchive;

class Formater;

class RecursiveUserScalarException : public orvo::NonFatalException
{
public:
    RecursiveUserScalarException();
};

class UserScalar : public KivItem
{
public:
    /// The coefficients a user scalar computes before a conversion: empty while the scalar or
    /// the offset is undefined.
    struct ScalingRecord
    {
        void reset() { *this = ScalingRecord(); }
        bool isEmpty() const { return multiplier.isUndefined() || offset.isUndefined(); }
        LinearScale scale() const { return LinearScale(multiplier, offset); }
        LinearScale unitScale() const { return LinearScale(unitMultiplier, unitOffset); }

        bool unitConversion = false;
        /// The scalar and offset option values the coefficients were computed from.
        Var firstFurther;
        Var secondFurther;
        Var multiplier;
        Var offset;
        Var unitMultiplier{1, Var::UInt32};
        Var unitOffset{0, Var::UInt32};
    };

    /// The option values that make the scalar map two points onto two others.
    struct OptionSolution
    {
        bool ok = false;
        double scalarValue = 1.0;
        double offsetValue = 0.0;
        orvo::String message;
    };

    explicit UserScalar(Kiv* kiv = nullptr, const orvo::String& name = {});
    UserScalar(const UserScalar& other);
    ~UserScalar() override;

    using KivItem::getComCode;
    using KivItem::readRaw;
    using KivItem::readReal;
    using KivItem::readText;
    using KivItem::writeRaw;
    using KivItem::writeReal;
    using KivItem::writeText;

    int accept(orvo::Visitor& visitor) override;
    UserScalar* clone() const override { return new UserScalar(*this); }
    UserScalar* asUserScalar() const override { return const_cast<UserScalar*>(this); }
    KivObjectId getObjectType() const override { return UserScalarId; }
    std::int32_t getElementCount(ICalibration*) const override { return 1; }
    Var rawToReal(const Var& raw, const Axes& axes, ICalibration* cal = nullptr) const override;
    Var realToRaw(const Var& real, const Axes& axes, ICalibration* cal = nullptr) const override;
    /// A number text: floating with a chain or when fractional, else whole; through the inverse.
    Var textToRaw(const orvo::String& text, const Axes& axes, bool* ok, ICalibration* cal = nullptr) const override;
    /// 1 the chained scalar, 2 the scalar option, 3 the offset option, 4 the dynamic option;
    /// above 4 throws std::out_of_range.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 5; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// The display units once a conversion to them is known, else the source units.
    const orvo::units::UnitID& getUnits(ICalibration* cal = nullptr) const override;
    std::uint32_t getRawType(ICalibration*) const override { return Var::Double; }
    orvo::String getFormatText(ICalibration* = nullptr) const override { return m_formatText; }
    bool isMonotonic(ICalibration* = nullptr) const override { return m_monotonic; }
    bool isFractional(ICalibration* cal = nullptr) const override;
    FunctionTable* getFunctionTable(ICalibration* = nullptr) const override
    {
        return m_usesTable ? m_table.get() : nullptr;
    }
    RationalFunction getRationalFunction(ICalibration* cal = nullptr) const override;
    bool isHidden(ICalibration* = nullptr) const override { return m_hidden; }
    void clearCaches() override;

    // Appended after KivItem's operations.
    /// The transform of engineering values; an inactive scalar passes them through.
    virtual Var forward(const Var& value, const Axes& axes, ICalibration* cal) const;
    virtual Var inverse(const Var& value, const Axes& axes, ICalibration* cal) const;
    /// The gain of the whole transform is not negative.
    virtual bool isIncreasing(ICalibration* cal = nullptr) const;
    bool isDecreasing(ICalibration* cal = nullptr) const { return !isIncreasing(cal); }

    // Fields; every setter tells the definition.
    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool fractional() const { return m_fractional; }
    void setFractional(bool fractional);
    const Var& fixedScalar() const { return m_fixedScalar; }
    const Var& fixedOffset() const { return m_fixedOffset; }
    void setFixedScalar(const Var& scalar);
    void setFixedOffset(const Var& offset);
    void setFixedScaling(const Var& scalar, const Var& offset);
    std::int32_t scalarOptionIndex() const { return m_scalarOptionIndex; }
    std::int32_t offsetOptionIndex() const { return m_offsetOptionIndex; }
    void setScalarOptionIndex(std::int32_t index);
    void setOffsetOptionIndex(std::int32_t index);
    /// Undefined unless the scalar is an option user scalar.
    Var getScalarParam() const;
    Var getScalarAddend() const;
    Var getOffsetParam() const;
    Var getOffsetAddend() const;
    void setScalarParam(const Var& value);
    void setScalarAddend(const Var& value);
    void setOffsetParam(const Var& value);
    void setOffsetAddend(const Var& value);
    /// True: option value x param + addend; false: param / option value + addend.
    bool scalarMultiplies() const { return m_scalarMultiplies; }
    bool offsetMultiplies() const { return m_offsetMultiplies; }
    void setScalarMultiplies(bool multiplies);
    void setOffsetMultiplies(bool multiplies);
    /// The option values used when no calibration is at hand.
    void setLastOptionValues(const Var& scalarValue, const Var& offsetValue);
    const orvo::units::UnitID& units() const { return m_units; }
    void setUnits(const orvo::units::UnitID& units);
    void setUnitsText(const orvo::String& text);
    const orvo::units::UnitID& displayUnits() const { return m_displayUnits; }
    const orvo::units::UnitID& unitsOverride() const { return m_unitsOverride; }
    void setDisplayUnits(const orvo::units::UnitID& units);
    void setUnitsOverride(const orvo::units::UnitID& units);
    void setMonotonic(bool monotonic);
    bool hidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool hasFormat() const { return m_format != nullptr; }
    void setFormatText(const orvo::String& text);
    /// The format's text of a value; "-" without a format.
    orvo::String formatValue(const Var& value) const;
    /// The chained scalar's when it has a number, else the format's decimals, else -1.
    std::int32_t getFormatDecimals(ICalibration* cal = nullptr) const;

    bool usesTable() const { return m_usesTable; }
    void setUsesTable(bool uses);
    /// Copies into the scalar's own table when it has one (its other holders see the change),
    /// else makes one; null drops the table. The scalar then uses the table when it has one.
    void setFunctionTable(const FunctionTable* table);
    /// The shared reference as definition files move it.
    FunctionTableRef& functionTableRef() { return m_table; }

    Option* getScalarOption() const;
    Option* getOffsetOption() const;
    Option* getDynamicScalarOption() const;
    bool hasScalarOption() const { return m_scalarOptionIndex >= 0; }
    bool hasOffsetOption() const { return m_offsetOptionIndex >= 0; }
    bool isOptionScalar() const { return hasScalarOption() || hasOffsetOption(); }
    bool isChained() const { return m_dynamicScalarOptionIndex >= 0 || m_chainedScalarIndex >= 0; }
    /// 0.0 without a scalar option; its value, 1.0 for a missing option, or the last value
    /// without a calibration.
    Var getScalarValue(ICalibration* cal = nullptr) const;
    Var getOffsetValue(ICalibration* cal = nullptr) const;

    std::int32_t chainedScalarIndex() const { return m_chainedScalarIndex; }
    /// Refuses, with the previous index kept, a chain that leads back here or holds 256 or more
    /// user scalars (the one set counted). A negative index (no chain) is always accepted.
    void setChainedScalarIndex(std::int32_t index);
    std::int32_t dynamicScalarOptionIndex() const { return m_dynamicScalarOptionIndex; }
    void setDynamicScalarOptionIndex(std::int32_t index);
    /// The scalar the dynamic option's selected item names, else the fixed chain.
    UserScalar* getChainedScalar(ICalibration* cal = nullptr) const;
    const orvo::units::UnitID& getChainUnits() const;
    const orvo::units::UnitID& getSourceUnits() const;

    /// The coefficients for other option values; the scalar's own stay as they are.
    ScalingRecord computeCoefficients(const Var& scalarOptionValue, const Var& offsetOptionValue) const;
    /// The coefficients of the current option values, computed when empty.
    const ScalingRecord& scalingRecord(ICalibration* cal = nullptr) const;
    /// The whole transform as one linear function.
    void getEffectiveLinear(Var& gain, Var& offset, ICalibration* cal = nullptr) const;
    /// The option values that map x1 to y1 and x2 to y2; the options are not written.
    OptionSolution solveOptionValues(double x1, double x2, double y1, double y2) const;

    void renumberOption(std::int32_t oldIndex, std::int32_t newIndex);
    void renumberUserScalar(std::int32_t oldIndex, std::int32_t newIndex);
    /// The oldest file form: name (19 characters), units text (5), fixed scalar and offset as
    /// doubles, active, nothing else.
    void setFromLegacy(const orvo::String& name, const orvo::String& unitsText, bool fractional, bool usesTable,
                       double scalar, double offset);
    /// The definition-file record in the form of the stream's version; what the version cannot
    /// hold is left out with a warning.
    void serialize(KivArchive& ar);
    /// The 37-byte record of V3.05 to V3.07: fixed name and units, fixed scaling, the flags, then
    /// the conversion table when one is used.
    void serializeLegacyRecord(KivArchive& ar);

private:
    void changed();
    Option* option(std::int32_t index) const;

    orvo::units::UnitID m_units;
    Var m_fixedScalar = Var::fromInt32(1);
    Var m_fixedOffset = Var::fromInt32(0);
    bool m_active = false;
    bool m_fractional = false;
    bool m_usesTable = false;
    FunctionTableRef m_table;
    std::int32_t m_scalarOptionIndex = -1;
    std::int32_t m_offsetOptionIndex = -1;
    Var m_scalarParam = Var::fromInt32(1);
    Var m_scalarAddend = Var::fromInt32(0);
    Var m_offsetParam = Var::fromInt32(1);
    Var m_offsetAddend = Var::fromInt32(0);
    bool m_scalarMultiplies = true;
    bool m_offsetMultiplies = true;
    Var m_lastScalarOptionValue = Var::fromInt32(1);
    Var m_lastOffsetOptionValue = Var::fromInt32(0);
    orvo::String m_formatText;
    std::unique_ptr<Formater> m_format;
    std::int32_t m_chainedScalarIndex = -1;
    bool m_monotonic = true;
    bool m_hidden = false;
    std::int32_t m_dynamicScalarOptionIndex = -1;
    orvo::units::UnitID m_displayUnits;
    orvo::units::UnitID m_unitsOverride;

    mutable Var m_dynamicKey;
    mutable orvo::GuardedPtr<UserScalar> m_dynamicCache;
    mutable ScalingRecord m_coefficients;
};

} // namespace orvocom
