#pragma once
// The identifier of a unit: its name, the quantity it belongs to and an optional variant.
// Text form "quantity:unit[:variant]", or the unit alone; parsing never fails.

#include "orvo/orvo_string.h"

namespace orvo::units {

class UnitID
{
public:
    UnitID() = default;
    /// Parses the text form.
    explicit UnitID(const String& text);
    explicit UnitID(const wchar_t* text) : UnitID(String(text)) {}
    UnitID(const String& unit, const String& quantity) : unit(unit), quantity(quantity) {}

    String toString() const;
    bool isEmpty() const
    {
        return unit.empty() && quantity.empty() && variant.empty();
    }

    friend bool operator==(const UnitID& a, const UnitID& b)
    {
        return &a == &b ||
               (a.unit.IsSameAs(b.unit) && a.quantity.IsSameAs(b.quantity) && a.variant.IsSameAs(b.variant));
    }

    String unit;
    String quantity;
    String variant;
};

} // namespace orvo::units
