#include "orvocom/orvocom_fuelscalar.h"

#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_map.h"
#include "orvocom/orvocom_option.h"

namespace orvocom {

namespace {

std::int32_t rowOf(const Axes& axes)
{
    return axes.count() > 1 ? axes.index(1) : 0;
}

std::int32_t columnOf(const Axes& axes)
{
    return axes.count() > 0 ? axes.index(0) : 0;
}

} // namespace

FuelScalarBase::FuelScalarBase(Kiv* kiv, Map* map) : UserScalar(kiv), m_sourceMap(map)
{
    setActive(true);
    setFractional(true);
    setMonotonic(false);
    if (map) {
        m_mapName = map->getDisplayName(nullptr);
        m_sourceInMs = map->ownUnits().unit.CmpNoCase(L"ms") == 0;
    }
    lookUpOptions();
}

FuelScalarBase::FuelScalarBase(const FuelScalarBase& other)
    : UserScalar(other), m_sourceMap(other.m_sourceMap), m_mapName(other.m_mapName),
      m_mspbOption(other.m_mspbOption), m_compensationOption(other.m_compensationOption),
      m_sourceInMs(other.m_sourceInMs)
{
}

void FuelScalarBase::lookUpOptions()
{
    const Kiv* kiv = getKiv();
    Option* mspb = nullptr;
    if (kiv) {
        for (const wchar_t* name : {L"mspb", L"microsec/bit", L"inj microsec/bit"})
            if (!mspb)
                mspb = kiv->findOption(name);
    }
    m_mspbOption = mspb;
    m_compensationOption = kiv ? kiv->findOption(L"LD0MPC") : nullptr;
}

MetaObject* FuelScalarBase::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index < 5)
        return UserScalar::getDependency(index, cal);
    if (index == 5)
        return m_mspbOption.get();
    if (index == 6)
        return m_compensationOption.get();
    return nullptr;
}

void FuelScalarBase::setKiv(Kiv* kiv)
{
    if (const Map* map = m_sourceMap.get())
        m_mapName = map->getDisplayName(nullptr);
    UserScalar::setKiv(kiv);
    lookUpOptions();
    m_sourceMap = kiv ? kiv->findMap(m_mapName) : nullptr;
}

Map* FuelScalarBase::sourceMap() const { return m_sourceMap.get(); }
Option* FuelScalarBase::mspbOption() const { return m_mspbOption.get(); }
Option* FuelScalarBase::compensationOption() const { return m_compensationOption.get(); }

double FuelScalarBase::resolution(ICalibration* cal) const
{
    const Option* o = m_mspbOption.get();
    return o ? o->readReal(Axes::empty(), nullptr, cal).toDouble() : 1.0;
}

bool FuelScalarBase::hasCompensation(ICalibration* cal) const
{
    const Option* o = m_compensationOption.get();
    if (!o)
        return false;
    const std::int32_t c = o->readRaw(Axes::empty(), nullptr, cal).toInt();
    return c != 0 && c != 255;
}

double FuelScalarBase::compensation(const Axes& axes, ICalibration* cal) const
{
    const double c = m_compensationOption->readRaw(Axes::empty(), nullptr, cal).toInt();
    const Map* map = m_sourceMap.get();
    const MetaObject* rows = map ? map->getAxis(1, cal) : nullptr;
    // Taken as unsigned: a map without rows has a huge divisor rather than a negative one.
    const double n = double(std::uint32_t((rows ? rows->getElementCount(cal) : 0) - 1));
    const double row = rowOf(axes);
    return (n - row) / n * (c / 256.0) + row / n;
}

double FuelScalarBase::pulseWidth(const Var& value, const Axes& axes, ICalibration* cal) const
{
    double v = value.toDouble();
    if (hasCompensation(cal))
        v *= compensation(axes, cal);
    if (!m_sourceInMs)
        v = v * resolution(cal) / 1000.0;
    return v;
}

double FuelScalarBase::engineSpeed(const Axes& axes, ICalibration* cal) const
{
    const Map* map = m_sourceMap.get();
    const MetaObject* columns = map ? map->getAxis(0, cal) : nullptr;
    return columns ? columns->readReal(Axes{columnOf(axes)}, nullptr, cal).toDouble() : 0.0;
}

PulseWidthScalar::PulseWidthScalar(Kiv* kiv, Map* map) : FuelScalarBase(kiv, map)
{
    setName(L"Pulse Width");
    setUnitsText(L"ms");
}

Var PulseWidthScalar::forward(const Var& value, const Axes& axes, ICalibration* cal) const
{
    return Var::fromDouble(pulseWidth(value, axes, cal));
}

Var PulseWidthScalar::inverse(const Var& value, const Axes& axes, ICalibration* cal) const
{
    const double r = resolution(cal);
    if (mspbOption() && r == 0)
        return Var::fromDouble(0.0);
    double v = value.toDouble();
    if (!sourceInMs())
        v = v * 1000.0 / r;
    if (hasCompensation(cal))
        v /= compensation(axes, cal);
    return Var::fromDouble(v);
}

DutyCycleScalar::DutyCycleScalar(double factor, Kiv* kiv, Map* map) : FuelScalarBase(kiv, map), m_factor(factor)
{
    setName(L"Duty Cycle");
    setUnitsText(L"%");
    setMonotonic(false);
}

Var DutyCycleScalar::forward(const Var& value, const Axes& axes, ICalibration* cal) const
{
    return Var::fromDouble(pulseWidth(value, axes, cal) * engineSpeed(axes, cal) / 600.0 * m_factor);
}

Var DutyCycleScalar::inverse(const Var& value, const Axes& axes, ICalibration* cal) const
{
    const double r = resolution(cal);
    if (mspbOption() && r == 0)
        return Var::fromDouble(0.0);
    double v = value.toDouble();
    if (!sourceInMs())
        v = v * 1000.0 / r;
    v = v * 600.0 / engineSpeed(axes, cal) / m_factor;
    if (hasCompensation(cal))
        v /= compensation(axes, cal);
    return Var::fromDouble(v);
}

} // namespace orvocom
