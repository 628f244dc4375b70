#pragma once
// The general-purpose list model of dialogs that show a few rows of text, icons and check marks
// without a model class of their own: one counted StandardModelItem per row.

#include <vector>

#include "orvo/orvo_randomaccessmodel.h"
#include "orvo/orvo_standardmodelitem.h"

namespace orvo::gui::wx {
class GridCellRenderer;
}

namespace orvo {

/// One column whose display text is the item's text in column 0; the model answers the cells itself.
struct StandardModelItemTraits : FieldTraits<RCPtr<StandardModelItem>>
{
    StandardModelItemTraits();
    /// What the item's own setDataAt answers for the index's column.
    bool setData(const RCPtr<StandardModelItem>& item, const ModelIndex& index, const Variant& value, int role) const;
};

class StandardItemModel : public DequeModel<RCPtr<StandardModelItem>, StandardModelItemTraits>
{
public:
    /// No rows, one empty column name.
    StandardItemModel();
    ~StandardItemModel() override;

    /// Replaces the names (their number is the column count), then notifyChanged().
    void setColumnNames(const std::vector<String>& names);
    /// Replaces the first name, then notifyChanged(); nothing without names.
    void setColumnName(const String& name);
    /// Resizes the name list.
    void setColumnCount(int count);
    const std::vector<String>& columnNames() const noexcept
    {
        return m_names;
    }

    /// Null outside the rows.
    StandardModelItem* itemAt(int row) const;
    /// The row's item, or its column item when it has column items or the column is not 0.
    StandardModelItem* itemAt(const ModelIndex& index) const;
    /// The role-10 value of the cell; GUI code turns it into a bitmap.
    Variant iconValueAt(const ModelIndex& index) const;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;
    int columnSpan(const ModelIndex& index) const override;
    int rowSpan(const ModelIndex& index) const override;
    /// Orders by the items' texts in the column.
    void sort(int column, int mode) override;

    /// The one cell renderer every grid of this model shares; the GUI library creates it on
    /// first request (it is a GUI object, so the model only keeps the reference).
    RCPtr<RCObject>& sharedCellRendererSlot() noexcept
    {
        return m_sharedRenderer;
    }
    // Defined by the GUI library, which alone can make renderers; callers outside it cannot link them.
    /// The shared renderer (made on first request).
    RCPtr<gui::wx::GridCellRenderer> sharedCellRenderer();
    /// A renderer of its own for one grid, drawing as the shared one does.
    RCPtr<gui::wx::GridCellRenderer> createCellRenderer();

protected:
    bool setCell(const ModelIndex& index, const Variant& value, int role) override;

private:
    std::vector<String> m_names;
    RCPtr<RCObject> m_sharedRenderer;
};

} // namespace orvo
