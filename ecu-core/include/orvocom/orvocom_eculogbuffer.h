#pragma once
// The ECU's internal log buffer: where in memory the ECU keeps its log.

#include "orvocom/orvocom_ecuobject.h"

namespace orvocom {

class EcuLogBuffer : public EcuObject
{
public:
    using EcuObject::EcuObject;

    int accept(orvo::Visitor& visitor) override;
    EcuLogBuffer* clone() const override { return new EcuLogBuffer(*this); }
    EcuLogBuffer* asEcuLogBuffer() const override { return const_cast<EcuLogBuffer*>(this); }
    KivObjectId getObjectType() const override { return LogBufferId; }
};

} // namespace orvocom
