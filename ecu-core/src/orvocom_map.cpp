#include "orvocom/orvocom_map.h"

namespace orvocom {

int Map::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Map>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

} // namespace orvocom
