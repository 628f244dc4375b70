#pragma once
// The item-model interface behind every grid, list and tree. Every operation first asks for a
// source model; when there is one the index is mapped to it and the source answers, so a proxy
// overrides only what it changes and a plain model only what it knows.

#include <cstdint>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_modelselection.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

/// Roles the base itself uses; models define further ones.
enum ModelRole : int {
    RoleDisplay = 5,
    RoleEdit = 6,
    RoleDescription = 8,
    RoleMarked = 11,
    RoleColumnWidth = 12,
    RoleSortValue = 14,
};

class Model : public RefCountedGuardedObject
{
public:
    Model();
    Model(const Model& other);
    Model& operator=(const Model&) = delete;
    ~Model() override = 0;

    virtual String text(const ModelIndex& index, int role = RoleDisplay) const;
    virtual Variant data(const ModelIndex& index, int role = RoleDisplay) const;
    virtual bool setData(const ModelIndex& index, const Variant& value, int role = RoleEdit);
    virtual Variant headerData(const ModelIndex& index, int role = RoleDisplay) const;
    virtual bool setHeaderData(const ModelIndex& index, const Variant& value, int role = RoleEdit);
    virtual Variant rowHeaderData(const ModelIndex& index, int role = RoleDisplay) const;
    virtual bool setRowHeaderData(const ModelIndex& index, const Variant& value, int role = RoleEdit);
    virtual bool itemChanged(const ModelIndex& index, std::intptr_t a, std::intptr_t b);
    virtual void setText(const ModelIndex& index, int role, const String& text);
    /// Exact comparison with `exact`, else without regard to case; searches column 0.
    virtual ModelIndex find(const String& text, int role, bool exact) const;
    virtual int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const;
    virtual String rowHeaderText(int row, const ModelIndex& parent = ModelIndex::invalid()) const;
    virtual int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const;
    virtual String columnName(int column, const ModelIndex& parent = ModelIndex::invalid()) const;
    virtual std::uint32_t flags(const ModelIndex& index) const;
    virtual Variant editValue(const ModelIndex& index, int role = RoleEdit) const;
    virtual bool cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const;
    virtual bool hasChildren(const ModelIndex& index) const;
    virtual bool isExpandable(const ModelIndex& index) const;
    virtual int columnSpan(const ModelIndex& index) const;
    virtual int rowSpan(const ModelIndex& index) const;
    virtual ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const;
    virtual ModelIndex parent(const ModelIndex& index) const;
    virtual void notifyChanged();
    virtual void notifyChanged(const ModelSelection& selection);
    virtual bool insertRow(int row, const ModelIndex& parent = ModelIndex::invalid());
    virtual bool removeRow(int row, const ModelIndex& parent = ModelIndex::invalid());
    virtual bool isExpanded(const ModelIndex& index) const;
    virtual void setExpanded(const ModelIndex& index, bool expanded);
    virtual void selectionChanged(const ModelSelection& selection);
    /// Hands a view's selection down to the root model.
    virtual void applySelection(const ModelSelection& selection);
    virtual bool removeRows(const ModelSelection& selection);
    virtual bool moveRows(const ModelSelection& selection, int offset);
    virtual bool dropSelection(int mode, const ModelIndex& target, const ModelSelection& selection,
                               ModelSelection* result);
    virtual int compare(const ModelIndex& a, const ModelIndex& b) const;
    virtual bool isValid(const ModelIndex& index) const;
    virtual bool isRowMarked(const ModelIndex& index) const;
    virtual bool isRowExpanded(const ModelIndex& index) const;
    virtual Model* rootModel();
    virtual Model* sourceModel() const;
    virtual ModelIndex mapToSource(const ModelIndex& index) const;
    virtual ModelIndex mapFromSource(const ModelIndex& index) const;
    virtual ModelIndex mapToRoot(const ModelIndex& index) const;
    virtual ModelIndex mapFromRoot(const ModelIndex& index) const;
    virtual ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToRoot(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionFromSource(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToSource(const ModelSelection& selection) const;
    virtual ModelIndex mapIndexToModel(const ModelIndex& index, const Model* target) const;
    virtual ModelIndex mapIndexFromModel(const Model* model, const ModelIndex& index) const;
    virtual ModelSelection mapSelectionToModel(const ModelSelection& selection, const Model* target) const;
    virtual ModelSelection mapSelectionFromModel(const Model* model, const ModelSelection& selection) const;
    virtual void emitSourceChanged(Model* newSource);

    void emitRowsInserted(const ModelIndex& parent, int first, int last);
    void emitRowsRemoved(const ModelIndex& parent, int first, int last);
    void emitColumnsInserted(const ModelIndex& parent, int first, int last);
    void emitColumnsRemoved(const ModelIndex& parent, int first, int last);
    void emitAboutToReset();
    /// Emits reset, then notifyChanged().
    void notifyReset();

    Signal<const ModelSelection&, const Model*> changed;
    Signal<const ModelIndex&, int, int> rowsInserted;
    Signal<const ModelIndex&, int, int> rowsRemoved;
    Signal<const ModelIndex&, int, int> columnsInserted;
    Signal<const ModelIndex&, int, int> columnsRemoved;
    Signal<> aboutToReset;
    Signal<> reset;
    Signal<Model*, Model*> sourceChanged;

    int notifyDepth() const noexcept
    {
        return m_notifyDepth;
    }
    /// Deeper change notifications are dropped.
    static constexpr int MaxNotifyDepth = 100;

    static const ModelSelection& emptySelection();

private:
    void emitChanged(const ModelSelection& selection);

    int m_notifyDepth = 0;
};

/// Moves the index inside its parent; whole rows and whole columns keep that part. False, and
/// the index unchanged, when the result falls outside the parent.
bool offsetIndex(const Model& model, ModelIndex& index, int columnDelta, int rowDelta);
/// The root-model index of a top-level cell of the model.
ModelIndex rootIndexOf(const Model& model, int row, int column);

} // namespace orvo
