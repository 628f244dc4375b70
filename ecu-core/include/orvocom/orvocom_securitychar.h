#pragma once
// One character of the ECU security code: where in ECU memory it lives.

#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

class SecurityChar : public EcuObject
{
public:
    using EcuObject::EcuObject;

    int accept(orvo::Visitor& visitor) override;
    SecurityChar* clone() const override { return new SecurityChar(*this); }
    KivObjectId getObjectType() const override { return UndefinedId; }
};

} // namespace orvocom
