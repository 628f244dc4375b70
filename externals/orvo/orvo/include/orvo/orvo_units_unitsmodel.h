#pragma once
// The quantities of a units database, one row per quantity, with the lookups that resolve a
// unit text to its unit and the conversions between two units of one quantity.

#include <vector>

#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_uniquevector.h"
#include "orvo/orvo_units_unitquantity.h"
#include "orvo/orvo_units_unitquantityfieldtraits.h"

namespace orvo {
class Archive;
}

namespace orvo::units {

using UnitsModelBase = RandomAccessModel<UnitQuantity, UniqueVector<UnitQuantity>, UnitQuantityFieldTraits>;

class UnitsModel : public UnitsModelBase
{
public:
    /// Empty; builtinUnits() holds the built-in table.
    UnitsModel() = default;
    UnitsModel(const UnitsModel& other);
    UnitsModel(UnitsModel&& other) noexcept;
    UnitsModel& operator=(const UnitsModel& other);
    UnitsModel& operator=(UnitsModel&& other) noexcept;
    ~UnitsModel() override;

    int quantityCount() const noexcept
    {
        return int(m_items.size());
    }
    UnitQuantity& quantity(int row)
    {
        return m_items[std::size_t(row)];
    }
    const UnitQuantity& quantity(int row) const
    {
        return m_items[std::size_t(row)];
    }

    /// Appends a new, empty quantity without testing for an existing id.
    UnitQuantity& addQuantity(const String& id, const String& name);
    /// Appends a copy.
    UnitQuantity& appendQuantity(const UnitQuantity& quantity);
    void removeQuantityAt(int row);
    UnitQuantity* findQuantity(const String& id);
    const UnitQuantity* findQuantity(const String& id) const;
    int indexOfQuantity(const String& id) const;

    /// Within the given quantity by id only; otherwise all quantities by id, then by name.
    const Unit* findUnit(const UnitID& id) const;
    /// Within the given quantity by id, then symbol or alias; otherwise all quantities by symbol
    /// or alias, then by id, then by name.
    const Unit* findUnit(const UnitID& id, const UnitQuantity** quantity) const;
    /// On a hit completes the identifier with the unit's own name and quantity.
    const Unit* resolve(UnitID& id) const;
    UnitID canonicalId(const UnitID& id) const;
    /// The unit's symbol, or the identifier's unit text when unknown.
    String displayText(const UnitID& id) const;
    void quantitiesOf(const UnitID& id, std::vector<String>& quantities) const;
    /// False for different quantities or unknown units; `conversion` is written only on success.
    /// Throws Exception when a path through relative units loops.
    bool convert(const UnitID& from, const UnitID& to, UnitConversion& conversion) const;
    bool canConvert(const UnitID& from, const UnitID& to) const;

    /// Loading appends every "quantity" element read; storing writes every quantity.
    void serialize(Archive& archive);
    /// The model as an XML document with the root "units".
    void toXmlString(String& text);
    /// Appends the quantities of a document written by toXmlString.
    void fromXmlString(const String& text);

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    String rowHeaderText(int row, const ModelIndex& parent = ModelIndex::invalid()) const override;
    /// By display name without regard to case; 1 ascending, 2 descending.
    void sort(int column, int mode) override;
    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override;
    void endEdit(wxWindow* editor, Model& model, const ModelIndex& index, const gui::wx::ModelEditorStyle& style,
                 ModelEditorHost* host) override;

protected:
    void moveItem(int from, int to) override;
    void swapItems(int a, int b) override;
};

/// The process-wide built-in table, built on first use.
const UnitsModel& builtinUnits();

} // namespace orvo::units
