#include "orvocom/orvocom_ecuregister.h"

namespace orvocom {

int EcuRegister::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<EcuRegister>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

} // namespace orvocom
