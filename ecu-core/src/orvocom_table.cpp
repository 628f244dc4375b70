#include "orvocom/orvocom_table.h"

namespace orvocom {

int Table::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Table>*>(&visitor))
        return target->visit(*this);
    return ComType::accept(visitor);
}

} // namespace orvocom
