#include "orvocom/orvocom_profile.h"

namespace orvocom {

int Profile::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Profile>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

} // namespace orvocom
