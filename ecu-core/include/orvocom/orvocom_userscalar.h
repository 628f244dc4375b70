#pragma once
// A scaling the user or the definition lays over scaled objects on top of their own: a table or
// a multiplier and offset, optionally followed by another user scalar and a unit conversion.

#include <cstdint>

#include "orvo/orvo_exception.h"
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
    KivObjectId getObjectType() const override { return UserScalarId; }
    std::int32_t getElementCount(const ICalibration*) const override { return 1; }

    std::int32_t chainedScalarIndex() const { return m_chainedScalarIndex; }
    /// Refuses, with the previous index kept, a chain that leads back here or holds 256 or more
    /// user scalars. A negative index (no chain) is always accepted.
    void setChainedScalarIndex(std::int32_t index, const EcuItemCollection& userScalars);
    UserScalar* getChainedScalar(const EcuItemCollection& userScalars) const;

    ScalingRecord& scalingRecord() { return m_record; }
    const ScalingRecord& scalingRecord() const { return m_record; }

private:
    std::int32_t m_chainedScalarIndex = -1;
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
