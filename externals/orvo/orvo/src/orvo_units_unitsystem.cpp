#include "orvo/orvo_units_unitsystem.h"

#include "orvo/orvo_exception.h"
#include "orvo/orvo_stringarg.h"
#include "orvo/orvo_units_unitgraph.h"

#include <deque>

namespace orvo::units {

namespace {

/// Built-in and user units combined; completes the user's units in place.
UnitsModel mergeUnits(const UnitsModel& builtin, UnitsModel& user)
{
    UnitsModel merged(builtin);
    for (int i = 0; i < user.quantityCount(); ++i) {
        const UnitQuantity& q = user.quantity(i);
        const int at = merged.indexOfQuantity(q.id);
        if (at < 0) {
            merged.appendQuantity(q);
        } else if (q.override) {
            merged.removeQuantityAt(at);
            merged.appendQuantity(q);
        } else {
            UnitQuantity& target = merged.quantity(at);
            for (const Unit& u : q.units)
                target.addUnit(u);
        }
    }
    for (int i = merged.quantityCount() - 1; i >= 0; --i)
        if (!merged.quantity(i).root())
            merged.removeQuantityAt(i);
    for (int i = 0; i < merged.quantityCount(); ++i)
        UnitGraph graph(merged.quantity(i));
    for (int i = 0; i < merged.quantityCount(); ++i) {
        UnitQuantity& q = merged.quantity(i);
        if (!completeConversions(q))
            continue;
        UnitQuantity* mine = user.findQuantity(q.id);
        if (!mine)
            continue;
        for (Unit& u : mine->units) {
            if (!u.needsCompletion())
                continue;
            if (const Unit* done = q.findById(u.id)) {
                u.fromBase = done->fromBase;
                u.relative = done->relative;
            }
        }
    }
    return merged;
}

Unit asUserUnit(const Unit& unit)
{
    Unit copy(unit);
    copy.user = true;
    return copy;
}

/// The first user unit of that unit name, or -1.
int userUnitRow(const UnitQuantity& q, const UnitID& id)
{
    for (int i = 0; i < q.unitCount(); ++i) {
        const Unit& u = q.units[std::size_t(i)];
        if (u.user && u.id.unit.IsSameAs(id.unit))
            return i;
    }
    return -1;
}

} // namespace

bool completeConversions(UnitQuantity& quantity)
{
    const Unit* root = quantity.root();
    if (!root)
        return false;
    const int rootRow = quantity.rowOf(root);
    std::deque<int> queue;
    for (int i = 0; i < quantity.unitCount(); ++i)
        if (quantity.units[std::size_t(i)].needsCompletion())
            queue.push_back(i);
    const std::size_t n = queue.size();
    for (std::size_t step = 0; step < n * n && !queue.empty(); ++step) {
        const int row = queue.front();
        queue.pop_front();
        Unit& u = quantity.units[std::size_t(row)];
        int source = rootRow;
        if (!u.base.empty()) {
            source = quantity.rowOf(quantity.findById(UnitID(u.base, String())));
            if (source < 0)
                continue;
        }
        const Unit& s = quantity.units[std::size_t(source)];
        if (s.needsCompletion()) {
            queue.push_back(row);
            continue;
        }
        if (u.relative.factor == 0.0)
            u.relative = UnitConversion::composeInverse(u.fromBase, s.fromBase);
        else if (u.fromBase.factor == 0.0)
            u.fromBase = UnitConversion::compose(u.relative, s.fromBase);
    }
    return n != 0;
}

UnitSystem::UnitSystem() : m_merged(builtinUnits()), m_builtin(builtinUnits()) {}

UnitSystem::UnitSystem(const UnitSystem& other)
    : changed(other.changed), m_merged(other.m_merged), m_builtin(other.m_builtin), m_user(other.m_user)
{
}

void UnitSystem::setUserUnits(UnitsModel user)
{
    UnitsModel merged = mergeUnits(m_builtin, user);
    m_user = std::move(user);
    m_merged = std::move(merged);
    changed.emit();
}

void UnitSystem::setBuiltinUnits(UnitsModel builtin)
{
    UnitsModel user(m_user);
    UnitsModel merged = mergeUnits(builtin, user);
    m_builtin = std::move(builtin);
    m_user = std::move(user);
    m_merged = std::move(merged);
    changed.emit();
}

UnitQuantity& UnitSystem::addPredefinedQuantity(const UnitQuantity& quantity)
{
    if (m_builtin.findQuantity(quantity.id))
        throw Exception(
            String(translate("Can't add predefined quantity (%0) - a default quantity of that type already exists."))
                .arg(quantity.id));
    return m_builtin.appendQuantity(quantity);
}

void UnitSystem::addUserUnit(const Unit& unit)
{
    UnitQuantity* q = m_user.findQuantity(unit.id.quantity);
    if (!q) {
        const UnitQuantity* b = m_builtin.findQuantity(unit.id.quantity);
        if (!b)
            throw Exception(String(translate(
                                "Can't add user unit to a new quantity without adding the new quantity (%0) first."))
                                .arg(unit.id.quantity));
        q = &m_user.addQuantity(b->id, b->displayName());
    }
    if (q->findById(unit.id))
        throw Exception(String(translate("addUserUnit: Unit with ID \"%0\" already exists.")).arg(unit.id.toString()));
    const Unit copy = asUserUnit(unit);
    q->addUnit(copy);
    if (UnitQuantity* m = m_merged.findQuantity(q->id))
        m->addUnit(copy);
    changed.emit();
}

void UnitSystem::changeUserUnit(const Unit& unit)
{
    UnitQuantity* q = m_user.findQuantity(unit.id.quantity);
    if (!q)
        throw Exception(String(translate("Can't change user unit: quantity (%0) not found.")).arg(unit.id.quantity));
    const int row = userUnitRow(*q, unit.id);
    if (row < 0)
        throw Exception(String(translate("Can't change user unit: unit (%0) not found.")).arg(unit.id.toString()));
    Unit copy = asUserUnit(unit);
    copy.id.quantity = q->id;
    q->replaceUnitAt(row, copy);
    if (UnitQuantity* m = m_merged.findQuantity(q->id))
        m->replaceUnitAt(userUnitRow(*m, unit.id), copy);
    changed.emit();
}

void UnitSystem::removeUserUnit(const UnitID& id)
{
    UnitQuantity* q = m_user.findQuantity(id.quantity);
    if (!q)
        throw Exception(String(translate("Can't remove user unit: quantity (%0) not found.")).arg(id.quantity));
    if (!q->removeUnit(id))
        throw Exception(String(translate("Can't remove user unit: unit (%0) not found.")).arg(id.toString()));
    // Only the user's copy: a built-in unit of the same name listed first stays.
    if (UnitQuantity* m = m_merged.findQuantity(q->id))
        m->removeUnitAt(userUnitRow(*m, id));
    changed.emit();
}

void UnitSystem::loadUserUnits(Archive& archive)
{
    UnitsModel user;
    user.serialize(archive);
    setUserUnits(std::move(user));
}

std::shared_ptr<UnitSystem> makeUnitSystem()
{
    return std::make_shared<UnitSystem>();
}

std::shared_ptr<UnitSystem> makeUnitSystem(const UnitSystem& other)
{
    return std::make_shared<UnitSystem>(other);
}

} // namespace orvo::units
