#include "orvocom/orvocom_option.h"

namespace orvocom {

int Option::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Option>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

} // namespace orvocom
