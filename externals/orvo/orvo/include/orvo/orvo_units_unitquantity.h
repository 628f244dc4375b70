#pragma once
// A physical quantity with its units; as a model its rows are the units.

#include <map>
#include <utility>
#include <vector>

#include "orvo/orvo_model.h"
#include "orvo/orvo_units_unit.h"

namespace orvo::units {

struct UnitQuantityData
{
    /// The key used in UnitIDs ("pressure").
    String id;
    /// Shown to users; the id when empty.
    String name;
    /// A user quantity of this id replaces the built-in one instead of adding to it.
    bool override = false;
    bool reserved = false;
    std::vector<Unit> units;
    std::map<String, String> attributes;
    String description;

    const String& displayName() const
    {
        return name.empty() ? id : name;
    }
};

/// Model role 17: the unit's own name.
constexpr int RoleUnitName = 17;

class UnitQuantity : public Model, public UnitQuantityData
{
public:
    UnitQuantity() = default;
    UnitQuantity(const String& id, const String& name)
    {
        this->id = id;
        this->name = name;
    }
    explicit UnitQuantity(const UnitQuantityData& data) : UnitQuantityData(data) {}
    /// Copies start without the original's connections.
    UnitQuantity(const UnitQuantity& other) : Model(), UnitQuantityData(other) {}
    UnitQuantity(UnitQuantity&& other) noexcept : Model(), UnitQuantityData(std::move(other)) {}
    ~UnitQuantity() override;

    const UnitQuantityData& quantityData() const noexcept
    {
        return *this;
    }
    void setQuantityData(const UnitQuantityData& data)
    {
        static_cast<UnitQuantityData&>(*this) = data;
    }

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

    int unitCount() const noexcept
    {
        return int(units.size());
    }
    /// Appends a copy that takes this quantity's id.
    Unit& addUnit(const Unit& unit);
    Unit& insertUnitFront(const Unit& unit);
    /// A row outside the units is ignored.
    void removeUnitAt(int row);
    /// Removes the first unit of that unit name.
    bool removeUnit(const UnitID& id);
    void clearUnits();
    /// Replaces the unit at a row and announces the change.
    void replaceUnitAt(int row, const Unit& unit);

    const Unit* findById(const UnitID& id) const;
    const Unit* findBySymbolOrAlias(const UnitID& id) const;
    const Unit* findByName(const UnitID& id) const;
    /// By id, then by symbol or alias, then by long name.
    const Unit* find(const UnitID& id) const;
    /// The first root candidate; a later one replaces a user unit taken first.
    const Unit* root() const;
    int rowOf(const Unit* unit) const;

private:
    Unit& insertUnit(int row, const Unit& unit);
};

/// Exchanges the quantities' contents; the model connections stay with their objects.
inline void swap(UnitQuantity& a, UnitQuantity& b) noexcept
{
    std::swap(static_cast<UnitQuantityData&>(a), static_cast<UnitQuantityData&>(b));
}

} // namespace orvo::units
