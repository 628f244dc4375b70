#include "orvocom/orvocom_securitychar.h"

namespace orvocom {

int SecurityChar::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<SecurityChar>*>(&visitor))
        return target->visit(*this);
    return EcuObject::accept(visitor);
}

} // namespace orvocom
