#pragma once
// Models over a container of items (deque or vector), one row per item, columns from a traits
// type. Row bookkeeping (removal, moves, the placeholder row) is untyped and lives in
// RandomAccessModelCore; the templates only reach the items.

#include <algorithm>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "orvo/orvo_fieldtraits.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modeleditorfactory.h"
#include "orvo/orvo_modelsortpolicy.h"

namespace orvo {

class RandomAccessModelCore : public Model, public gui::wx::ModelEditorFactory, public ModelSortPolicy
{
public:
    ~RandomAccessModelCore() override;

    /// Removes every item: rowsRemoved for the old rows when there were any, then notifyChanged().
    virtual void clear();
    /// Erases one item with its rowsRemoved; no change notification.
    virtual void eraseRow(int row);
    /// Moves the selected rows as one block in front of the item at target (negative: the end);
    /// returns the block's new first row, -1 for an empty selection.
    virtual int moveRowsTo(const ModelSelection& selection, int target);

    int count() const
    {
        return itemCount();
    }

    bool setData(const ModelIndex& index, const Variant& value, int role = RoleEdit) override;
    bool itemChanged(const ModelIndex& index, std::intptr_t a, std::intptr_t b) override;
    /// A text handed to a cell (an in-place text editor's) goes through setData for the role.
    void setText(const ModelIndex& index, int role, const String& text) override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    String rowHeaderText(int row, const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnSpan(const ModelIndex& index) const override;
    int rowSpan(const ModelIndex& index) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool insertRow(int row, const ModelIndex& parent = ModelIndex::invalid()) override;
    bool removeRow(int row, const ModelIndex& parent = ModelIndex::invalid()) override;
    void selectionChanged(const ModelSelection& selection) override;
    bool removeRows(const ModelSelection& selection) override;
    bool moveRows(const ModelSelection& selection, int offset) override;
    bool isValid(const ModelIndex& index) const override;

    /// Container models map the grid's index themselves (mapIndexToModel).
    bool editsRootModel() const override;

    /// Offers the cell to its column's drawing callback; false when there is none or it declined.
    virtual bool drawCell(const FieldTraitsDrawParams& params) const;
    /// The column's icon value for the cell's item (role 11 for an expanded row, else role
    /// 10); an empty Variant without one.
    virtual Variant cellIcon(const ModelIndex& index, bool expanded = false) const;
    /// The column draws its cells' icons.
    virtual bool columnHasIcon(int column) const;

    /// The permutation that orders the keys (ascending, or descending); ties in any order.
    static std::vector<int> sortOrder(const std::vector<String>& keys, bool descending);

protected:
    bool isItemRow(int row) const
    {
        return row >= 0 && row < itemCount();
    }
    void emitInserted(int row);
    /// For a row of this model; the row just after the items is the placeholder.
    ModelTraitsEditorRequest editorRequest(wxWindow* parent, const ModelIndex& index,
                                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host,
                                           int editorStyle);

    virtual int itemCount() const = 0;
    virtual void clearItems() = 0;
    virtual void eraseItem(int row) = 0;
    /// Takes the item out at from and puts it in at to, counted after the removal.
    virtual void moveItem(int from, int to) = 0;
    virtual void swapItems(int a, int b) = 0;
    virtual bool hasPendingItem() const = 0;
    /// Appends the pending item as the new last row, with its notifications.
    virtual void commitPendingItem() = 0;
    /// Writes a real row's cell; true when a setter accepted.
    virtual bool setCell(const ModelIndex& index, const Variant& value, int role) = 0;
};

template <class Item, class Container>
class RandomAccessModelBase : public RandomAccessModelCore
{
public:
    using ItemType = Item;
    using ContainerType = Container;

    void append(const Item& item)
    {
        const int row = itemCount();
        m_items.push_back(item);
        emitInserted(row);
    }
    /// A row outside the items appends.
    void insertItem(int row, const Item& item)
    {
        if (!isItemRow(row)) {
            append(item);
            return;
        }
        m_items.insert(m_items.begin() + row, item);
        emitInserted(row);
    }
    Item& item(int row)
    {
        return m_items[std::size_t(row)];
    }
    const Item& item(int row) const
    {
        return m_items[std::size_t(row)];
    }
    /// For bulk work; the caller then emits the notifications.
    Container& container() noexcept
    {
        return m_items;
    }
    const Container& container() const noexcept
    {
        return m_items;
    }

    /// The item behind the placeholder row just after the last item, or null.
    Item* pendingItem() const noexcept
    {
        return m_pending.get();
    }
    void setPendingItem(const Item& item)
    {
        m_pending = std::make_unique<Item>(item);
    }
    void clearPendingItem() noexcept
    {
        m_pending.reset();
    }

protected:
    int itemCount() const override
    {
        return int(m_items.size());
    }
    void clearItems() override
    {
        m_items.clear();
    }
    void eraseItem(int row) override
    {
        m_items.erase(m_items.begin() + row);
    }
    void moveItem(int from, int to) override
    {
        Item moving = std::move(m_items[std::size_t(from)]);
        m_items.erase(m_items.begin() + from);
        m_items.insert(m_items.begin() + to, std::move(moving));
    }
    void swapItems(int a, int b) override
    {
        using std::swap;
        swap(m_items[std::size_t(a)], m_items[std::size_t(b)]);
    }
    bool hasPendingItem() const override
    {
        return m_pending != nullptr;
    }
    void commitPendingItem() override
    {
        std::unique_ptr<Item> pending = std::move(m_pending);
        insertItem(itemCount(), *pending);
    }

    Container m_items;
    std::unique_ptr<Item> m_pending;
};

/// Answers the cell operations from a copy of the traits.
template <class Base, class Traits>
class ModelAddTraits : public Base
{
public:
    using Item = typename Base::ItemType;
    using Column = ModelTraitsColumn<Item>;

    explicit ModelAddTraits(const Traits& traits = Traits()) : m_traits(traits) {}

    const Traits& traits() const noexcept
    {
        return m_traits;
    }
    /// The column set; reached through its own type, so that a traits type's per-column
    /// member functions never hide its dispatch.
    const ModelTraitsBase<Item>& columns() const noexcept
    {
        return m_traits;
    }
    /// For traits that change after construction (highlight colour, reusable editors).
    Traits& traits() noexcept
    {
        return m_traits;
    }

    String text(const ModelIndex& index, int role = RoleDisplay) const override
    {
        return this->isItemRow(index.row()) ? columns().text(this->item(index.row()), index, role) : String();
    }
    Variant data(const ModelIndex& index, int role = RoleDisplay) const override
    {
        if (index.row() < 0)
            return columns().headerRowValue(index.column(), role);
        return this->isItemRow(index.row()) ? columns().value(this->item(index.row()), index, role) : Variant();
    }
    Variant headerData(const ModelIndex& index, int role = RoleDisplay) const override
    {
        return columns().headerValue(index.column(), role);
    }
    int columnCount(const ModelIndex& = ModelIndex::invalid()) const override
    {
        return columns().columnCount();
    }
    String columnName(int column, const ModelIndex& = ModelIndex::invalid()) const override
    {
        return columns().columnName(column);
    }
    std::uint32_t flags(const ModelIndex& index) const override
    {
        return this->isItemRow(index.row()) ? columns().flags(this->item(index.row()), index) : 0u;
    }
    Variant editValue(const ModelIndex& index, int role = RoleEdit) const override
    {
        return this->isItemRow(index.row()) ? columns().editValue(this->item(index.row()), index, role) : Variant();
    }
    bool cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const override
    {
        return this->isItemRow(index.row()) && columns().cellColour(this->item(index.row()), index, role, colour);
    }

    void sort(int column, int mode) override
    {
        if (mode != 1 && mode != 2)
            return;
        auto& items = this->container();
        // Keys first: a traits type without display text throws before anything moved.
        std::vector<String> keys;
        keys.reserve(items.size());
        for (const Item& i : items)
            keys.push_back(m_traits.getDisplayText(column, i));
        const std::vector<int> order = RandomAccessModelCore::sortOrder(keys, mode == 2);
        typename Base::ContainerType sorted;
        for (int from : order)
            sorted.push_back(std::move(items[std::size_t(from)]));
        items = std::move(sorted);
    }

    wxWindow* createEditor(wxWindow* parent, Model& model, const ModelIndex& index,
                           const gui::wx::ModelEditorStyle& style, ModelEditorHost* host) override
    {
        const ModelIndex mapped = model.mapIndexToModel(index, this);
        const Column* c = columns().column(mapped.column());
        if (!c || !c->createEditor || mapped.row() < 0 || mapped.row() > this->itemCount())
            return nullptr;
        const ModelTraitsEditorRequest request =
            this->editorRequest(parent, mapped, style, host, columns().editorStyleOf(mapped.column()));
        if (!request.isNewRow)
            return c->createEditor(request, this->item(mapped.row()));
        if (const Item* pending = this->pendingItem())
            return c->createEditor(request, *pending);
        return c->createEditor(request, Item());
    }
    bool drawCell(const FieldTraitsDrawParams& params) const override
    {
        const Column* c = cellColumn(params.index);
        return c && c->draw && c->draw(params, this->item(params.index.row()));
    }
    Variant cellIcon(const ModelIndex& index, bool expanded = false) const override
    {
        return this->isItemRow(index.row()) ? columns().cellIcon(this->item(index.row()), index, expanded) : Variant();
    }
    bool columnHasIcon(int column) const override
    {
        const Column* c = columns().column(column);
        return c && c->hasIcon;
    }

    /// A reusable editor is only hidden; any other is destroyed later, after the column's
    /// commit callback wrote a real row's value back.
    void endEdit(wxWindow* editor, Model& model, const ModelIndex& index, const gui::wx::ModelEditorStyle&,
                 ModelEditorHost*) override
    {
        const ModelIndex mapped = model.mapIndexToModel(index, this);
        const Column* c = cellColumn(mapped);
        GuardedPtr<Model> alive(this);
        if (c && c->commitEditor && c->commitEditor(editor, this->item(mapped.row())) && alive)
            this->notifyChanged(ModelSelection(mapped));
        if (!alive)
            return;
        if (this->isItemRow(mapped.row()) && columns().isReusableEditor(editor))
            gui::wx::ModelEditorFactory::hideEditor(editor);
        else
            gui::wx::ModelEditorFactory::destroyEditor(editor);
    }

protected:
    /// The column of a real item's cell, or null.
    const Column* cellColumn(const ModelIndex& index) const
    {
        return this->isItemRow(index.row()) ? columns().column(index.column()) : nullptr;
    }
    bool setCell(const ModelIndex& index, const Variant& value, int role) override
    {
        return this->isItemRow(index.row()) && columns().setValue(this->item(index.row()), index, value, role);
    }

    Traits m_traits;
};

template <class Item, class Container, class Traits>
class RandomAccessModel : public ModelAddTraits<RandomAccessModelBase<Item, Container>, Traits>
{
public:
    using ModelAddTraits<RandomAccessModelBase<Item, Container>, Traits>::ModelAddTraits;
};

template <class Item, class Traits>
class DequeModel : public RandomAccessModel<Item, std::deque<Item>, Traits>
{
public:
    using RandomAccessModel<Item, std::deque<Item>, Traits>::RandomAccessModel;
};

template <class Item, class Traits>
class VectorModel : public RandomAccessModel<Item, std::vector<Item>, Traits>
{
public:
    using RandomAccessModel<Item, std::vector<Item>, Traits>::RandomAccessModel;
};

} // namespace orvo
