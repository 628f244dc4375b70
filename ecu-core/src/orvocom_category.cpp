#include "orvocom/orvocom_category.h"

namespace orvocom {

int Category::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Category>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

} // namespace orvocom
