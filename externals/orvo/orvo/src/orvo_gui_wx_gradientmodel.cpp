#include "orvo/orvo_gui_wx_gradientmodel.h"

#include "orvo/orvo_gui_wx_gradientgroup.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

constexpr std::size_t kRecentLimit = 10;

std::deque<SmartGradient>& recentList()
{
    static std::deque<SmartGradient> list;
    return list;
}

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

/// One generic group per registered gradient group, in registry order.
void appendRegistryGroups(std::vector<RCPtr<GradientModelGroup>>& groups)
{
    GradientGroups& registry = GradientGroups::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (GradientGroup* group = registry.at(i))
            groups.emplace_back(new GradientModelGroupGeneric(group));
}

} // namespace

// ---- groups ----------------------------------------------------------------------------------

GradientModelGroup::~GradientModelGroup() = default;

bool GradientModelGroup::isHistory() const
{
    return false;
}

String GradientModelGroupGeneric::groupName() const
{
    return m_group->name();
}

int GradientModelGroupGeneric::count() const
{
    return m_group->count();
}

String GradientModelGroupGeneric::entryText(int index) const
{
    IGradientSource* member = inRange(index, count()) ? m_group->at(index) : nullptr;
    return member ? member->name() : String();
}

SmartGradient GradientModelGroupGeneric::entryGradient(int index) const
{
    IGradientSource* member = inRange(index, count()) ? m_group->at(index) : nullptr;
    return member ? SmartGradient(member) : SmartGradient();
}

bool GradientModelGroupGeneric::apply(wxWindow*, int index, SmartGradient& target)
{
    if (index < 0)
        return false;
    target.assign(entryGradient(index));
    return true;
}

String GradientModelGroupRecent::groupName() const
{
    return translate(L"Recent");
}

int GradientModelGroupRecent::count() const
{
    return int(recentList().size());
}

String GradientModelGroupRecent::entryText(int index) const
{
    return inRange(index, count()) ? recentList()[std::size_t(index)].name() : String();
}

SmartGradient GradientModelGroupRecent::entryGradient(int index) const
{
    return inRange(index, count()) ? recentList()[std::size_t(index)] : SmartGradient();
}

bool GradientModelGroupRecent::apply(wxWindow*, int index, SmartGradient& target)
{
    target.assign(entryGradient(index));
    return true;
}

bool GradientModelGroupRecent::isHistory() const
{
    return true;
}

String GradientModelGroupSingleBase::groupName() const
{
    return m_label;
}

int GradientModelGroupSingleBase::count() const
{
    return 0;
}

String GradientModelGroupSingleBase::entryText(int) const
{
    return String();
}

SmartGradient GradientModelGroupSingleBase::entryGradient(int) const
{
    return SmartGradient();
}

GradientModelGroupDefault::GradientModelGroupDefault() : GradientModelGroupSingleBase(translate(L"Default")) {}

bool GradientModelGroupDefault::apply(wxWindow*, int, SmartGradient& target)
{
    target.resetToDefault();
    return true;
}

GradientModelGroupPicker::GradientModelGroupPicker() : GradientModelGroupSingleBase(translate(L"Custom...")) {}

bool GradientModelGroupPicker::apply(wxWindow*, int, SmartGradient&)
{
    return false;
}

// ---- recent list -----------------------------------------------------------------------------

const std::deque<SmartGradient>& RecentGradients()
{
    return recentList();
}

void AddRecentGradient(const SmartGradient& gradient)
{
    std::deque<SmartGradient>& list = recentList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == gradient) {
            if (it != list.begin()) {
                SmartGradient found(*it);
                list.erase(it);
                list.emplace_front(found);
            }
            return;
        }
    }
    while (list.size() > kRecentLimit - 1)
        list.pop_back();
    list.emplace_front(gradient);
}

void ClearRecentGradients()
{
    recentList().clear();
}

// ---- the tree of all groups ------------------------------------------------------------------

GradientModel::GradientModel()
    : m_default(new GradientModelGroupDefault), m_picker(new GradientModelGroupPicker),
      m_recent(new GradientModelGroupRecent)
{
    m_groups = {m_picker, m_default, m_recent};
    appendRegistryGroups(m_groups);
}

GradientModel::~GradientModel() = default;

GradientModelGroup* GradientModel::groupOf(const ModelIndex& index) const
{
    if (index.node())
        return static_cast<GradientModelGroup*>(index.node());
    return inRange(index.row(), int(m_groups.size())) ? m_groups[std::size_t(index.row())].get() : nullptr;
}

String GradientModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay)
        return String();
    GradientModelGroup* group = groupOf(index);
    if (!group)
        return String();
    return index.node() ? group->entryText(index.row()) : group->groupName();
}

int GradientModel::rowCount(const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return int(m_groups.size());
    if (parent.node())
        return 0;
    GradientModelGroup* group = groupOf(parent);
    return group ? group->count() : 0;
}

ModelIndex GradientModel::createIndex(int row, int column, const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return inRange(row, int(m_groups.size())) ? ModelIndex(row, column) : ModelIndex::invalid();
    if (parent.node())
        return ModelIndex::invalid();
    GradientModelGroup* group = groupOf(parent);
    return group && inRange(row, group->count()) ? ModelIndex(row, column, group) : ModelIndex::invalid();
}

ModelIndex GradientModel::parent(const ModelIndex& index) const
{
    if (!index.node())
        return ModelIndex::invalid();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == index.node())
            return ModelIndex(int(i), 0);
    return ModelIndex::invalid();
}

bool GradientModel::hasChildren(const ModelIndex& index) const
{
    if (index.row() < 0)
        return true;
    if (index.node())
        return false;
    GradientModelGroup* group = groupOf(index);
    return group && group->count() > 0;
}

std::uint32_t GradientModel::flags(const ModelIndex&) const
{
    return 5;
}

bool GradientModel::isGroupRow(const ModelIndex& index) const
{
    return !index.node() && inRange(index.row(), int(m_groups.size()));
}

bool GradientModel::isRecentEntry(const ModelIndex& index) const
{
    return index.node() && index.node() == m_recent.get();
}

ModelIndex GradientModel::addRecent(const SmartGradient& gradient)
{
    AddRecentGradient(gradient);
    notifyChanged();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == m_recent.get())
            return createIndex(0, 0, ModelIndex(int(i), 0));
    return ModelIndex::invalid();
}

// ---- one group -------------------------------------------------------------------------------

GradientModelGroupModel::GradientModelGroupModel(const RCPtr<GradientModelGroup>& group) : m_group(group) {}

GradientModelGroupModel::~GradientModelGroupModel() = default;

String GradientModelGroupModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay || !inRange(index.row(), m_group->count()))
        return String();
    return m_group->entryText(index.row());
}

int GradientModelGroupModel::rowCount(const ModelIndex& parent) const
{
    return parent.row() < 0 ? m_group->count() : 0;
}

SmartGradient GradientModelGroupModel::entryGradient(const ModelIndex& index) const
{
    return inRange(index.row(), m_group->count()) ? m_group->entryGradient(index.row()) : SmartGradient();
}

ModelIndex GradientModelGroupModel::find(const SmartGradient& gradient) const
{
    for (int i = 0; i < m_group->count(); ++i)
        if (m_group->entryGradient(i) == gradient)
            return ModelIndex(i, 0);
    return ModelIndex::invalid();
}

// ---- auto-completion -------------------------------------------------------------------------

GradientModelAutoComplete::GradientModelAutoComplete()
{
    m_groups.emplace_back(new GradientModelGroupRecent);
    appendRegistryGroups(m_groups);
}

GradientModelAutoComplete::~GradientModelAutoComplete() = default;

GradientModelGroup* GradientModelAutoComplete::locate(int row, int& entry) const
{
    if (row < 0)
        return nullptr;
    for (const auto& group : m_groups) {
        const int n = group->count();
        if (row < n) {
            entry = row;
            return group.get();
        }
        row -= n;
    }
    return nullptr;
}

String GradientModelAutoComplete::text(const ModelIndex& index, int role) const
{
    int entry = 0;
    GradientModelGroup* group = role == RoleDisplay ? locate(index.row(), entry) : nullptr;
    return group ? group->entryText(entry) : String();
}

int GradientModelAutoComplete::rowCount(const ModelIndex& parent) const
{
    if (parent.row() >= 0)
        return 0;
    int n = 0;
    for (const auto& group : m_groups)
        n += group->count();
    return n;
}

std::uint32_t GradientModelAutoComplete::flags(const ModelIndex&) const
{
    return 5;
}

SmartGradient GradientModelAutoComplete::entryGradient(const ModelIndex& index) const
{
    int entry = 0;
    GradientModelGroup* group = locate(index.row(), entry);
    return group ? group->entryGradient(entry) : SmartGradient();
}

std::vector<std::unique_ptr<GradientModelGroupModel>> GradientGroupModels()
{
    std::vector<RCPtr<GradientModelGroup>> groups;
    groups.emplace_back(new GradientModelGroupRecent);
    appendRegistryGroups(groups);
    std::vector<std::unique_ptr<GradientModelGroupModel>> models;
    for (const auto& group : groups)
        models.push_back(std::make_unique<GradientModelGroupModel>(group));
    return models;
}

} // namespace orvo::gui::wx
