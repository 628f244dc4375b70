#pragma once
// The item models that pickers show over counted groups of choices, whatever the choices are
// (colours, gradients): a tree of all groups, one group as a flat list, and every group's
// items one after the other for auto-completion. Each family derives its models from these
// and adds what its value type needs. GUI thread.

#include <cstdint>
#include <vector>

#include "orvo/orvo_model.h"
#include "orvo/orvo_modelindex.h"
#include "orvo/orvo_rcobject.h"

namespace orvo::gui::wx {

/// What the models need of a group: a title and its items' texts.
class ChoiceGroup : public ModelPrivate
{
public:
    ~ChoiceGroup() override;
    virtual String choiceTitle() const = 0;
    virtual int count() const = 0;
    virtual String choiceText(int index) const = 0;
};

/// Top-level rows: the picker, the default, the recent group, then the registered groups; an
/// item's index holds its group as the node. Flags 5 everywhere.
class ChoiceTreeModel : public Model
{
public:
    ~ChoiceTreeModel() override;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex createIndex(int row, int column, const ModelIndex& parent = ModelIndex::invalid()) const override;
    ModelIndex parent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

    bool isGroupRow(const ModelIndex& index) const;
    bool isRecentEntry(const ModelIndex& index) const;

protected:
    ChoiceTreeModel(RCPtr<ChoiceGroup> picker, RCPtr<ChoiceGroup> fallback, RCPtr<ChoiceGroup> recent,
                    std::vector<RCPtr<ChoiceGroup>> registered);
    /// The group of a top-level row or of an item; null otherwise.
    ChoiceGroup* choiceGroupOf(const ModelIndex& index) const;
    /// After the recent list changed: announces it and returns the recent group's row 0.
    ModelIndex recentChanged();

private:
    std::vector<RCPtr<ChoiceGroup>> m_groups;
    ChoiceGroup* m_recent;
};

class ChoiceGroupModel : public Model
{
public:
    ~ChoiceGroupModel() override;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;

protected:
    explicit ChoiceGroupModel(const RCPtr<ChoiceGroup>& group);
    ChoiceGroup& choiceGroup() const
    {
        return *m_group;
    }

private:
    RCPtr<ChoiceGroup> m_group;
};

/// The recent group's items, then those of every registered group; flags 5.
class ChoiceAutoCompleteModel : public Model
{
public:
    ~ChoiceAutoCompleteModel() override;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    std::uint32_t flags(const ModelIndex& index) const override;

    /// True for a row of the recent group (the list's first group).
    bool isRecentEntry(const ModelIndex& index) const;

protected:
    ChoiceAutoCompleteModel(RCPtr<ChoiceGroup> recent, std::vector<RCPtr<ChoiceGroup>> registered);
    /// The group holding the row and the item number in it; null past the rows.
    ChoiceGroup* locate(int row, int& item) const;

private:
    std::vector<RCPtr<ChoiceGroup>> m_groups;
};

} // namespace orvo::gui::wx
