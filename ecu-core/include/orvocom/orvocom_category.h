#pragma once
// A category: a named group of items, which items name by index.

#include "orvocom/orvocom_kivitem.h"

namespace orvocom {

class Category : public KivItem
{
public:
    using KivItem::KivItem;

    int accept(orvo::Visitor& visitor) override;
    Category* clone() const override { return new Category(*this); }
    Category* asCategory() const override { return const_cast<Category*>(this); }
    KivObjectId getObjectType() const override { return CategoryId; }
    std::uint32_t getRawType(ICalibration* = nullptr) const override { return Var::Undefined; }
};

} // namespace orvocom
