#include "orvo/orvo_gui_wx_gradientmodel.h"

#include "orvo/orvo_gui_wx_gradienteditor.h"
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
template <class Group>
void appendRegistryGroups(std::vector<RCPtr<Group>>& groups)
{
    GradientGroups& registry = GradientGroups::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (GradientGroup* group = registry.at(i))
            groups.emplace_back(new GradientModelGroupGeneric(group));
}

std::vector<RCPtr<ChoiceGroup>> registryGroups()
{
    std::vector<RCPtr<ChoiceGroup>> groups;
    appendRegistryGroups(groups);
    return groups;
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

bool GradientModelGroupPicker::apply(wxWindow* parent, int, SmartGradient& target)
{
    auto* dialog = new GradientEditorDialog(parent, translate(String(L"Gradient Editor")));
    dialog->panel()->setGradient(target.gradient());
    const int result = dialog->ShowModal();
    // Even an unedited gradient comes back fixed.
    if (result != wxID_CANCEL)
        target.setGradient(dialog->panel()->gradient());
    dialog->Destroy();
    return result != wxID_CANCEL;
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

// ---- the models over the groups --------------------------------------------------------------

GradientModel::GradientModel()
    : ChoiceTreeModel(new GradientModelGroupPicker, new GradientModelGroupDefault, new GradientModelGroupRecent,
                      registryGroups())
{
}

GradientModel::~GradientModel() = default;

ModelIndex GradientModel::addRecent(const SmartGradient& gradient)
{
    AddRecentGradient(gradient);
    return recentChanged();
}

GradientModelGroupModel::GradientModelGroupModel(const RCPtr<GradientModelGroup>& group)
    : ChoiceGroupModel(RCPtr<ChoiceGroup>(group.get()))
{
}

GradientModelGroupModel::~GradientModelGroupModel() = default;

SmartGradient GradientModelGroupModel::entryGradient(const ModelIndex& index) const
{
    return inRange(index.row(), group().count()) ? group().entryGradient(index.row()) : SmartGradient();
}

ModelIndex GradientModelGroupModel::find(const SmartGradient& gradient) const
{
    for (int i = 0; i < group().count(); ++i)
        if (group().entryGradient(i) == gradient)
            return ModelIndex(i, 0);
    return ModelIndex::invalid();
}

GradientModelAutoComplete::GradientModelAutoComplete()
    : ChoiceAutoCompleteModel(new GradientModelGroupRecent, registryGroups())
{
}

GradientModelAutoComplete::~GradientModelAutoComplete() = default;

SmartGradient GradientModelAutoComplete::entryGradient(const ModelIndex& index) const
{
    int entry = 0;
    auto* group = static_cast<GradientModelGroup*>(locate(index.row(), entry));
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
