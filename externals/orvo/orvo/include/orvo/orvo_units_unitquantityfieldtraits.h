#pragma once
// The one column of the quantity list: the quantity's display name.

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_units_unitquantity.h"

namespace orvo::units {

struct UnitQuantityFieldTraits : FieldTraits<UnitQuantity>
{
    UnitQuantityFieldTraits()
    {
        auto& c = addColumn(String());
        c.text = [](const UnitQuantity& q) { return q.displayName(); };
        c.flagsOf = [](const UnitQuantity&) { return std::uint32_t(7); };
    }
};

} // namespace orvo::units
