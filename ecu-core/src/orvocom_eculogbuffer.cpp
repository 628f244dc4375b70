#include "orvocom/orvocom_eculogbuffer.h"

namespace orvocom {

int EcuLogBuffer::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuLogBuffer>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

} // namespace orvocom
