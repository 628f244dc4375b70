#pragma once
// User scalars a map view puts on a fuel map on demand, never stored in the definition: the
// map's raw injector counts (or milliseconds) shown as injector pulse width in milliseconds or
// as injector duty cycle in percent at each column's engine speed, with the optional load
// compensation of each row.

#include "orvocom/orvocom_userscalar.h"

namespace orvocom {

class FuelScalarBase : public UserScalar
{
public:
    FuelScalarBase(Kiv* kiv, Map* map);
    FuelScalarBase(const FuelScalarBase& other);

    FuelScalarBase* clone() const override { return new FuelScalarBase(*this); }
    /// 5 the resolution option, 6 the compensation option.
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 7; }
    MetaObject* getDependency(std::int32_t index, ICalibration* cal = nullptr) const override;
    /// Finds the options and the map of the same display name again in the new definition.
    void setKiv(Kiv* kiv) override;

    Map* sourceMap() const;
    Option* mspbOption() const;
    Option* compensationOption() const;
    /// The map holds milliseconds already.
    bool sourceInMs() const { return m_sourceInMs; }

protected:
    /// Microseconds per raw count; 1.0 without the option.
    double resolution(ICalibration* cal) const;
    /// The load compensation of the row, 1.0 without one.
    double compensation(const Axes& axes, ICalibration* cal) const;
    bool hasCompensation(ICalibration* cal) const;
    /// Raw value to milliseconds.
    double pulseWidth(const Var& value, const Axes& axes, ICalibration* cal) const;
    /// The engine speed of the element's column.
    double engineSpeed(const Axes& axes, ICalibration* cal) const;

private:
    void lookUpOptions();

    orvo::GuardedPtr<Map> m_sourceMap;
    orvo::String m_mapName;
    orvo::GuardedPtr<Option> m_mspbOption;
    orvo::GuardedPtr<Option> m_compensationOption;
    bool m_sourceInMs = false;
};

class PulseWidthScalar : public FuelScalarBase
{
public:
    PulseWidthScalar(Kiv* kiv, Map* map);

    PulseWidthScalar* clone() const override { return new PulseWidthScalar(*this); }
    Var forward(const Var& value, const Axes& axes, ICalibration* cal) const override;
    Var inverse(const Var& value, const Axes& axes, ICalibration* cal) const override;
};

class DutyCycleScalar : public FuelScalarBase
{
public:
    /// A factor of 0.5, 1.0 or 2.0.
    DutyCycleScalar(double factor, Kiv* kiv, Map* map);

    DutyCycleScalar* clone() const override { return new DutyCycleScalar(*this); }
    Var forward(const Var& value, const Axes& axes, ICalibration* cal) const override;
    Var inverse(const Var& value, const Axes& axes, ICalibration* cal) const override;
    double factor() const { return m_factor; }

private:
    double m_factor;
};

} // namespace orvocom
