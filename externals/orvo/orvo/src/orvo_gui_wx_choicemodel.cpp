#include "orvo/orvo_gui_wx_choicemodel.h"

#include <utility>

namespace orvo::gui::wx {

namespace {

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

} // namespace

ChoiceGroup::~ChoiceGroup() = default;

// ---- the tree of all groups ------------------------------------------------------------------

ChoiceTreeModel::ChoiceTreeModel(RCPtr<ChoiceGroup> picker, RCPtr<ChoiceGroup> fallback, RCPtr<ChoiceGroup> recent,
                                 std::vector<RCPtr<ChoiceGroup>> registered)
    : m_recent(recent.get())
{
    m_groups.reserve(registered.size() + 3);
    m_groups.push_back(std::move(picker));
    m_groups.push_back(std::move(fallback));
    m_groups.push_back(std::move(recent));
    for (auto& group : registered)
        m_groups.push_back(std::move(group));
}

ChoiceTreeModel::~ChoiceTreeModel() = default;

ChoiceGroup* ChoiceTreeModel::choiceGroupOf(const ModelIndex& index) const
{
    if (index.node())
        return static_cast<ChoiceGroup*>(index.node());
    return inRange(index.row(), int(m_groups.size())) ? m_groups[std::size_t(index.row())].get() : nullptr;
}

String ChoiceTreeModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay)
        return String();
    ChoiceGroup* group = choiceGroupOf(index);
    if (!group)
        return String();
    return index.node() ? group->choiceText(index.row()) : group->choiceTitle();
}

int ChoiceTreeModel::rowCount(const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return int(m_groups.size());
    if (parent.node())
        return 0;
    ChoiceGroup* group = choiceGroupOf(parent);
    return group ? group->count() : 0;
}

ModelIndex ChoiceTreeModel::createIndex(int row, int column, const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return inRange(row, int(m_groups.size())) ? ModelIndex(row, column) : ModelIndex::invalid();
    if (parent.node())
        return ModelIndex::invalid();
    ChoiceGroup* group = choiceGroupOf(parent);
    return group && inRange(row, group->count()) ? ModelIndex(row, column, group) : ModelIndex::invalid();
}

ModelIndex ChoiceTreeModel::parent(const ModelIndex& index) const
{
    if (!index.node())
        return ModelIndex::invalid();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == index.node())
            return ModelIndex(int(i), 0);
    return ModelIndex::invalid();
}

bool ChoiceTreeModel::hasChildren(const ModelIndex& index) const
{
    if (index.row() < 0)
        return true;
    if (index.node())
        return false;
    ChoiceGroup* group = choiceGroupOf(index);
    return group && group->count() > 0;
}

std::uint32_t ChoiceTreeModel::flags(const ModelIndex&) const
{
    return 5;
}

bool ChoiceTreeModel::isGroupRow(const ModelIndex& index) const
{
    return !index.node() && inRange(index.row(), int(m_groups.size()));
}

bool ChoiceTreeModel::isRecentEntry(const ModelIndex& index) const
{
    return index.node() && index.node() == m_recent;
}

ModelIndex ChoiceTreeModel::recentChanged()
{
    notifyChanged();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == m_recent)
            return createIndex(0, 0, ModelIndex(int(i), 0));
    return ModelIndex::invalid();
}

// ---- one group -------------------------------------------------------------------------------

ChoiceGroupModel::ChoiceGroupModel(const RCPtr<ChoiceGroup>& group) : m_group(group) {}

ChoiceGroupModel::~ChoiceGroupModel() = default;

String ChoiceGroupModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay || !inRange(index.row(), m_group->count()))
        return String();
    return m_group->choiceText(index.row());
}

int ChoiceGroupModel::rowCount(const ModelIndex& parent) const
{
    return parent.row() < 0 ? m_group->count() : 0;
}

// ---- auto-completion -------------------------------------------------------------------------

ChoiceAutoCompleteModel::ChoiceAutoCompleteModel(RCPtr<ChoiceGroup> recent, std::vector<RCPtr<ChoiceGroup>> registered)
{
    m_groups.reserve(registered.size() + 1);
    m_groups.push_back(std::move(recent));
    for (auto& group : registered)
        m_groups.push_back(std::move(group));
}

ChoiceAutoCompleteModel::~ChoiceAutoCompleteModel() = default;

ChoiceGroup* ChoiceAutoCompleteModel::locate(int row, int& item) const
{
    if (row < 0)
        return nullptr;
    for (const auto& group : m_groups) {
        const int n = group->count();
        if (row < n) {
            item = row;
            return group.get();
        }
        row -= n;
    }
    return nullptr;
}

String ChoiceAutoCompleteModel::text(const ModelIndex& index, int role) const
{
    int item = 0;
    ChoiceGroup* group = role == RoleDisplay ? locate(index.row(), item) : nullptr;
    return group ? group->choiceText(item) : String();
}

int ChoiceAutoCompleteModel::rowCount(const ModelIndex& parent) const
{
    if (parent.row() >= 0)
        return 0;
    int n = 0;
    for (const auto& group : m_groups)
        n += group->count();
    return n;
}

std::uint32_t ChoiceAutoCompleteModel::flags(const ModelIndex&) const
{
    return 5;
}

bool ChoiceAutoCompleteModel::isRecentEntry(const ModelIndex& index) const
{
    int item = 0;
    ChoiceGroup* group = index.node() ? nullptr : locate(index.row(), item);
    return group && !m_groups.empty() && group == m_groups.front().get();
}

} // namespace orvo::gui::wx
