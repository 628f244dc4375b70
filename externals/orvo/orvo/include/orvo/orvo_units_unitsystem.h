#pragma once
// The units database as one document sees it: the built-in quantities, the user's own units
// and the merged model that answers every lookup and conversion.

#include <memory>
#include <vector>

#include "orvo/orvo_signal.h"
#include "orvo/orvo_units_unitsmodel.h"

namespace orvo::units {

class UnitSystem
{
public:
    /// Built-in: a copy of builtinUnits(); merged: a copy of that; no user units.
    UnitSystem();
    UnitSystem(const UnitSystem& other);
    UnitSystem& operator=(const UnitSystem&) = delete;

    /// Rebuilds merged from built-in and the given user units; on an exception nothing changes.
    void setUserUnits(UnitsModel user);
    void setBuiltinUnits(UnitsModel builtin);
    /// Throws when built-in already has a quantity of that id; merged is not rebuilt.
    UnitQuantity& addPredefinedQuantity(const UnitQuantity& quantity);

    void addUserUnit(const Unit& unit);
    void changeUserUnit(const Unit& unit);
    void removeUserUnit(const UnitID& id);
    /// Reads user quantities from the archive and sets them; on an exception nothing changes.
    void loadUserUnits(Archive& archive);

    const UnitsModel& merged() const noexcept
    {
        return m_merged;
    }
    const UnitsModel& builtin() const noexcept
    {
        return m_builtin;
    }
    const UnitsModel& user() const noexcept
    {
        return m_user;
    }

    const Unit* findUnit(const UnitID& id) const
    {
        return m_merged.findUnit(id);
    }
    const Unit* findUnit(const UnitID& id, const UnitQuantity** quantity) const
    {
        return m_merged.findUnit(id, quantity);
    }
    const Unit* resolve(UnitID& id) const
    {
        return m_merged.resolve(id);
    }
    UnitID canonicalId(const UnitID& id) const
    {
        return m_merged.canonicalId(id);
    }
    String displayText(const UnitID& id) const
    {
        return m_merged.displayText(id);
    }
    void quantitiesOf(const UnitID& id, std::vector<String>& quantities) const
    {
        m_merged.quantitiesOf(id, quantities);
    }
    bool convert(const UnitID& from, const UnitID& to, UnitConversion& conversion) const
    {
        return m_merged.convert(from, to, conversion);
    }
    bool canConvert(const UnitID& from, const UnitID& to) const
    {
        return m_merged.canConvert(from, to);
    }

    /// Emitted after every change of merged.
    Signal<> changed;

private:
    UnitsModel m_merged;
    UnitsModel m_builtin;
    UnitsModel m_user;
};

/// The system and its shared-pointer control block in one allocation.
std::shared_ptr<UnitSystem> makeUnitSystem();
std::shared_ptr<UnitSystem> makeUnitSystem(const UnitSystem& other);

/// Fills in the conversion that a unit file left out (factor 0) from the other one; true when
/// any unit needed it.
bool completeConversions(UnitQuantity& quantity);

} // namespace orvo::units
