#include "orvocom/orvocom_userscalar.h"

#include "orvo/orvo_stringarg.h"
#include "orvo/orvocom_var.h"
#include "orvocom/orvocom_ecuitemcollection.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_rationalfunction.h"

namespace orvocom {

namespace {

constexpr int MaxChainLength = 256;

} // namespace

RecursiveUserScalarException::RecursiveUserScalarException()
    : orvo::NonFatalException(orvo::translate("Cannot set a circular user scalar reference"))
{
}

int UserScalar::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<UserScalar>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

UserScalar* UserScalar::getChainedScalar(const EcuItemCollection& userScalars) const
{
    return dynamic_cast<UserScalar*>(userScalars.at(m_chainedScalarIndex));
}

void UserScalar::setChainedScalarIndex(std::int32_t index, const EcuItemCollection& userScalars)
{
    const std::int32_t previous = m_chainedScalarIndex;
    m_chainedScalarIndex = index;
    if (index < 0)
        return;
    int length = 0;
    for (const UserScalar* s = getChainedScalar(userScalars); s; s = s->getChainedScalar(userScalars)) {
        if (s == this || ++length >= MaxChainLength) {
            m_chainedScalarIndex = previous;
            throw RecursiveUserScalarException();
        }
    }
}

void UserScalar::refreshScalingRecord()
{
    m_record.reset();
    m_record.multiplier = m_fixedMultiplier.payload == 0 ? Var(1, Var::Int32) : m_fixedMultiplier;
    m_record.offset = m_fixedOffset;
    if (!m_unitConversion.isIdentity()) {
        m_record.unitConversion = true;
        m_record.unitMultiplier = m_unitConversion.multiplier;
        m_record.unitOffset = m_unitConversion.offset;
    }
}

Var UserScalar::scale(const Var& value, const Axes& position, ICalibration* calibration,
                      const EcuItemCollection& userScalars)
{
    if (!m_active)
        return value;
    refreshScalingRecord();
    const LinearScale units = m_record.unitScale();
    Var r = m_table ? m_table->toReal(value) : m_record.scale().apply(value);
    if (UserScalar* next = getChainedScalar(userScalars))
        r = next->scale(r, position, calibration, userScalars);
    return units.isIdentity() ? r : units.apply(r);
}

Var UserScalar::unscale(const Var& value, const Axes& position, ICalibration* calibration,
                        const EcuItemCollection& userScalars)
{
    if (!m_active)
        return value;
    refreshScalingRecord();
    const LinearScale own = m_record.scale();
    const LinearScale units = m_record.unitScale();
    Var r = units.isIdentity() ? value : units.applyInverse(value);
    if (UserScalar* next = getChainedScalar(userScalars))
        r = next->unscale(r, position, calibration, userScalars);
    if (m_table)
        return m_table->toRaw(r);
    return (r - own.offset) / own.multiplier;
}

namespace {

const EcuItemCollection& noScalars()
{
    static const EcuItemCollection none;
    return none;
}

} // namespace

Var UserScalar::forward(const Var& value, const Axes& axes, ICalibration* cal) const
{
    const EcuItemCollection* scalars = getKiv() ? getKiv()->table(UserScalarId) : nullptr;
    return const_cast<UserScalar*>(this)->scale(value, axes, cal, scalars ? *scalars : noScalars());
}

Var UserScalar::inverse(const Var& value, const Axes& axes, ICalibration* cal) const
{
    const EcuItemCollection* scalars = getKiv() ? getKiv()->table(UserScalarId) : nullptr;
    return const_cast<UserScalar*>(this)->unscale(value, axes, cal, scalars ? *scalars : noScalars());
}

bool UserScalar::isDecreasing(ICalibration*) const
{
    if (m_table)
        return false;
    return m_fixedMultiplier < Var::fromInt32(0);
}

bool UserScalar::isMonotonic(ICalibration*) const
{
    return m_monotonic;
}

bool UserScalar::isFractional(ICalibration* cal) const
{
    const EcuItemCollection* scalars = getKiv() ? getKiv()->table(UserScalarId) : nullptr;
    if (const UserScalar* next = scalars ? getChainedScalar(*scalars) : nullptr)
        return next->isFractional(cal);
    return m_fractional;
}

RationalFunction UserScalar::getRationalFunction(ICalibration* cal) const
{
    const Var multiplier = m_fixedMultiplier.payload == 0 ? Var::fromInt32(1) : m_fixedMultiplier;
    RationalFunction own = RationalFunction::fromLinear(multiplier, m_fixedOffset);
    const EcuItemCollection* scalars = getKiv() ? getKiv()->table(UserScalarId) : nullptr;
    if (const UserScalar* next = scalars ? getChainedScalar(*scalars) : nullptr)
        own = next->getRationalFunction(cal).compose(own);
    if (!m_unitConversion.isIdentity())
        own = RationalFunction::fromLinear(m_unitConversion.multiplier, m_unitConversion.offset).compose(own);
    return own;
}

void UserScalar::setFunctionTable(const FunctionTable* table)
{
    if (!table)
        m_table = nullptr;
    else if (m_table)
        *m_table = *table;
    else
        m_table = new FunctionTable(*table);
}

} // namespace orvocom
