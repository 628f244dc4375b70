#include "orvo/orvo_units_unitquantity.h"

namespace orvo::units {

UnitQuantity::~UnitQuantity() = default;

String UnitQuantity::text(const ModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= unitCount())
        return String();
    const Unit& u = units[std::size_t(index.row())];
    switch (role) {
    case RoleDisplay:
        return u.name + L" [" + u.symbol + L"]";
    case RoleEdit:
        return u.id.toString();
    case RoleUnitName:
        return u.id.unit;
    default:
        return String();
    }
}

Variant UnitQuantity::data(const ModelIndex&, int) const
{
    // The icons of role 10 are GUI payloads; this non-GUI model leaves them to the views.
    return Variant();
}

int UnitQuantity::rowCount(const ModelIndex& parent) const
{
    return parent.isRoot() ? unitCount() : 0;
}

std::uint32_t UnitQuantity::flags(const ModelIndex& index) const
{
    return index.row() >= 0 && index.row() < unitCount() ? 5u : 0u;
}

Unit& UnitQuantity::insertUnit(int row, const Unit& unit)
{
    auto it = units.insert(units.begin() + row, unit);
    if (!it->id.unit.empty() || !it->id.quantity.empty())
        it->id.quantity = id;
    emitRowsInserted(ModelIndex::invalid(), row, row);
    notifyChanged();
    return units[std::size_t(row)];
}

Unit& UnitQuantity::addUnit(const Unit& unit)
{
    return insertUnit(unitCount(), unit);
}

Unit& UnitQuantity::insertUnitFront(const Unit& unit)
{
    return insertUnit(0, unit);
}

void UnitQuantity::removeUnitAt(int row)
{
    if (row < 0 || row >= unitCount())
        return;
    units.erase(units.begin() + row);
    emitRowsRemoved(ModelIndex::invalid(), row, row);
    notifyChanged();
}

bool UnitQuantity::removeUnit(const UnitID& which)
{
    const int row = rowOf(findById(which));
    if (row < 0)
        return false;
    removeUnitAt(row);
    return true;
}

void UnitQuantity::clearUnits()
{
    if (units.empty())
        return;
    const int last = unitCount() - 1;
    units.clear();
    emitRowsRemoved(ModelIndex::invalid(), 0, last);
    notifyChanged();
}

void UnitQuantity::replaceUnitAt(int row, const Unit& unit)
{
    if (row < 0 || row >= unitCount())
        return;
    units[std::size_t(row)] = unit;
    notifyChanged(ModelSelection(createIndex(row, 0)));
}

const Unit* UnitQuantity::findById(const UnitID& which) const
{
    for (const Unit& u : units)
        if (u.id.unit.IsSameAs(which.unit))
            return &u;
    return nullptr;
}

const Unit* UnitQuantity::findBySymbolOrAlias(const UnitID& which) const
{
    for (const Unit& u : units)
        if (u.symbol.IsSameAs(which.unit))
            return &u;
    for (const Unit& u : units)
        for (const String& a : u.aliases)
            if (a.IsSameAs(which.unit))
                return &u;
    return nullptr;
}

const Unit* UnitQuantity::findByName(const UnitID& which) const
{
    for (const Unit& u : units)
        if (u.name.IsSameAs(which.unit))
            return &u;
    return nullptr;
}

const Unit* UnitQuantity::find(const UnitID& which) const
{
    if (const Unit* u = findById(which))
        return u;
    if (const Unit* u = findBySymbolOrAlias(which))
        return u;
    return findByName(which);
}

const Unit* UnitQuantity::root() const
{
    const Unit* taken = nullptr;
    for (const Unit& u : units) {
        if (!u.isRootCandidate())
            continue;
        if (!taken || (taken->user && !u.user))
            taken = &u;
    }
    return taken;
}

int UnitQuantity::rowOf(const Unit* unit) const
{
    if (!unit || units.empty() || unit < units.data() || unit >= units.data() + units.size())
        return -1;
    return int(unit - units.data());
}

} // namespace orvo::units
