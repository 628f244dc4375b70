#include "orvocom/orvocom_parametertable.h"

namespace orvocom {

int ParameterTable::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<ParameterTable>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

} // namespace orvocom
