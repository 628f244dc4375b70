#pragma once
// A scaling the user or the definition lays over scaled objects on top of their own: a table or
// a multiplier and offset, optionally followed by another user scalar and a unit conversion.

#include <cstdint>

#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_functiontable.h"
#include "orvocom/orvocom_kivitem.h"
#include "orvocom/orvocom_linearscale.h"

namespace orvocom {

class EcuItemCollection;

class RecursiveUserScalarException : public orvo::NonFatalException
{
public:
    RecursiveUserScalarException();
};

class UserScalar : public KivItem
{
public:
    /// The working record a user scalar refills before each conversion.
    struct ScalingRecord
    {
        void reset() { *this = ScalingRecord(); }
        LinearScale scale() const { return LinearScale(multiplier, offset); }
        LinearScale unitScale() const { return LinearScale(unitMultiplier, unitOffset); }

        bool unitConversion = false;
        Var firstFurther;
        Var secondFurther;
        Var multiplier;
        Var offset;
        Var unitMultiplier{1, Var::UInt32};
        Var unitOffset{0, Var::UInt32};
    };

    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    UserScalar* clone() const override { return new UserScalar(*this); }
    UserScalar* asUserScalar() const override { return const_cast<UserScalar*>(this); }
    KivObjectId getObjectType() const override { return UserScalarId; }
    std::int32_t getElementCount(ICalibration*) const override { return 1; }
    std::uint32_t getRawType(ICalibration*) const override { return Var::Double; }
    bool isMonotonic(ICalibration* cal = nullptr) const override;
    bool isFractional(ICalibration* cal = nullptr) const override;
    const orvo::units::UnitID& getUnits(ICalibration* cal = nullptr) const override { return m_units; }
    RationalFunction getRationalFunction(ICalibration* cal = nullptr) const override;

    /// The transform of engineering values, through the chain of the definition's user scalars.
    Var forward(const Var& value, const Axes& axes, ICalibration* cal) const;
    Var inverse(const Var& value, const Axes& axes, ICalibration* cal) const;
    /// The scaling runs downwards (a negative multiplier).
    bool isDecreasing(ICalibration* cal = nullptr) const;
    /// Value texts of their own replace the number shown; none here yet.
    bool hasFunctionString() const { return false; }
    void setUnits(const orvo::units::UnitID& units) { m_units = units; }
    void setMonotonic(bool monotonic) { m_monotonic = monotonic; }
    void setFractional(bool fractional) { m_fractional = fractional; }

    std::int32_t chainedScalarIndex() const { return m_chainedScalarIndex; }
    /// Refuses, with the previous index kept, a chain that leads back here or holds 256 or more
    /// user scalars. A negative index (no chain) is always accepted.
    void setChainedScalarIndex(std::int32_t index, const EcuItemCollection& userScalars);
    UserScalar* getChainedScalar(const EcuItemCollection& userScalars) const;

    ScalingRecord& scalingRecord() { return m_record; }
    const ScalingRecord& scalingRecord() const { return m_record; }

    bool isActive() const { return m_active; }
    void setActive(bool active) { m_active = active; }
    void setFixedScaling(const Var& multiplier, const Var& offset)
    {
        m_fixedMultiplier = multiplier;
        m_fixedOffset = offset;
    }
    /// A scalar with a table converts through it instead of its multiplier and offset.
    FunctionTable* getFunctionTable(ICalibration* = nullptr) const override { return m_table.get(); }
    /// Copies into the scalar's own table when it has one (its other holders see the change),
    /// else makes one; null drops the table.
    void setFunctionTable(const FunctionTable* table);
    /// The shared reference as definition files move it.
    FunctionTableRef& functionTableRef() { return m_table; }

    /// The unit stage from the scalar's units to the display units; none when they are the same.
    void setUnitConversion(const LinearScale& conversion) { m_unitConversion = conversion; }

    /// Refills the scaling record; a zero multiplier becomes the int32 value 1.
    void refreshScalingRecord();
    /// The table or value * multiplier + offset, then the chained scalar, then the unit stage. An
    /// inactive scalar passes the value through.
    Var scale(const Var& value, const Axes& position, ICalibration* calibration,
              const EcuItemCollection& userScalars);
    /// The unit stage removed first, then the chained scalar, then the table or
    /// (value - offset) / multiplier.
    Var unscale(const Var& value, const Axes& position, ICalibration* calibration,
                const EcuItemCollection& userScalars);

private:
    std::int32_t m_chainedScalarIndex = -1;
    orvo::units::UnitID m_units;
    bool m_monotonic = true;
    bool m_fractional = false;
    bool m_active = true;
    Var m_fixedMultiplier = Var::fromDouble(1.0);
    Var m_fixedOffset = Var::fromDouble(0.0);
    LinearScale m_unitConversion{Var(1, Var::UInt32), Var(0, Var::UInt32)};
    FunctionTableRef m_table;
    ScalingRecord m_record;
};

class FuelScalarBase : public UserScalar
{
public:
    using UserScalar::UserScalar;
    FuelScalarBase* clone() const override { return new FuelScalarBase(*this); }
};

class PulseWidthScalar : public FuelScalarBase
{
public:
    using FuelScalarBase::FuelScalarBase;
    PulseWidthScalar* clone() const override { return new PulseWidthScalar(*this); }
};

class DutyCycleScalar : public FuelScalarBase
{
public:
    using FuelScalarBase::FuelScalarBase;
    DutyCycleScalar* clone() const override { return new DutyCycleScalar(*this); }
};

} // namespace orvocom
