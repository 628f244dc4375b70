#pragma once
// One of the ECU's registers; the definition holds six of them.

#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

class EcuRegister : public EcuObject
{
public:
    using EcuObject::EcuObject;

    int accept(orvo::Visitor& visitor) override;
    EcuRegister* clone() const override { return new EcuRegister(*this); }
    KivObjectId getObjectType() const override { return EcuRegisterId; }
    std::int32_t getDependencyCount(ICalibration* = nullptr) const override { return 0; }
    MetaObject* getDependency(std::int32_t, ICalibration* = nullptr) const override { return nullptr; }
};

} // namespace orvocom
