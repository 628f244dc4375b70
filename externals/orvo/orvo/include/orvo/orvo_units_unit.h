#pragma once
// One unit of a quantity with its conversions from the quantity's root unit and from the unit
// it is defined against.

#include <map>
#include <vector>

#include "orvo/orvo_string.h"
#include "orvo/orvo_units_unitconversion.h"
#include "orvo/orvo_units_unitid.h"

namespace orvo::units {

class Unit
{
public:
    Unit() = default;
    Unit(const String& name, const String& symbol, const String& unit, double m, double c)
        : id(unit, String()), name(name), symbol(symbol), fromBase{m, c}, relative{m, c}
    {
    }
    /// The text serves as both symbol and unit name.
    Unit(const String& name, const String& unit, double m, double c) : Unit(name, unit, unit, m, c) {}

    bool isRootCandidate() const noexcept
    {
        return fromBase.isIdentity() && base.empty();
    }
    /// A file gave only one of the two conversions.
    bool needsCompletion() const noexcept
    {
        return relative.factor == 0.0 || fromBase.factor == 0.0;
    }
    /// The identifier parsed from the base text; empty when that text is.
    UnitID baseId() const
    {
        return base.empty() ? UnitID() : UnitID(base);
    }

    UnitID id;
    String name;
    String symbol;
    /// Root unit to this unit.
    UnitConversion fromBase;
    /// The unit named by base (or the root) to this unit.
    UnitConversion relative;
    std::vector<String> aliases;
    /// The unit this one is defined against; empty: the root.
    String base;
    bool user = false;
    std::map<String, String> attributes;
    String description;
};

} // namespace orvo::units
