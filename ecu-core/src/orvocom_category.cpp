#include "orvocom/orvocom_category.h"

#include "orvocom/orvocom_kiv.h"

#include <stdexcept>

namespace orvocom {

int Category::accept(orvo::Visitor& visitor)
{
    if (auto* target = dynamic_cast<orvo::VTarget<Category>*>(&visitor))
        return target->visit(*this);
    return KivItem::accept(visitor);
}

MetaObject* Category::getDependency(std::int32_t index, ICalibration* cal) const
{
    if (index <= 0)
        return KivItem::getDependency(index, cal);
    if (index == 1)
        return getParent();
    throw std::out_of_range("Category::getDependency");
}

void Category::setParent(std::int32_t index)
{
    if (index < -1)
        index = -1;
    if (const Kiv* kiv = getKiv(); kiv && index >= kiv->table(CategoryId)->count())
        index = -1;
    m_parent = index;
}

Category* Category::getParent() const
{
    return getKiv() && m_parent >= 0 ? getKiv()->getCategory(m_parent) : nullptr;
}

} // namespace orvocom
