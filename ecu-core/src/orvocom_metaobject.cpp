#include "orvocom/orvocom_metaobject.h"

namespace orvocom {

MetaObject::~MetaObject() = default;

int MetaObject::accept(orvo::Visitor& visitor)
{
    return dynamic_cast<orvo::VTarget<MetaObject>&>(visitor).visit(*this);
}

EcuDataRef MetaObject::getComCode(const AxesVar&, const ICalibration*) const
{
    return EcuDataRef{};
}

const orvo::units::UnitID& MetaObject::noUnits()
{
    static const orvo::units::UnitID none;
    return none;
}

const orvo::units::UnitID& MetaObject::getUnits(const ICalibration*) const
{
    return noUnits();
}

const orvo::units::UnitID& MetaObject::getBaseUnits() const
{
    return noUnits();
}

std::uint32_t MetaObject::getByteSize(const ICalibration* calibration) const
{
    const std::int64_t count = getElementCount(calibration);
    if (count <= 0)
        return 0;
    const std::int64_t padding = getElementPadding();
    const std::int64_t size = std::int64_t(getComCode(AxesVar::empty(), calibration).size);
    return std::uint32_t(count * (size + padding) - padding);
}

} // namespace orvocom
