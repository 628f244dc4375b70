#include "orvo/orvo_gui_wx_colourmodel.h"

#include <algorithm>

#include <wx/colordlg.h>

#include "orvo/orvo_gui_wx_colourgroup.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

namespace {

constexpr std::size_t kRecentLimit = 10;

std::deque<SmartColour>& recentList()
{
    static std::deque<SmartColour> list;
    return list;
}

bool inRange(int index, int count)
{
    return index >= 0 && index < count;
}

void appendRegistryGroups(std::vector<RCPtr<ColourModelGroup>>& groups)
{
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (ColourGroup* group = registry.at(i))
            groups.emplace_back(new ColourModelGroupGeneric(group));
}

struct Hsv
{
    float hue;
    float saturation;
    float value;
};

Hsv toHsv(ColourRgba c)
{
    const float r = c.red, g = c.green, b = c.blue;
    const float high = std::max({r, g, b});
    const float low = std::min({r, g, b});
    if (high == 0.0f)
        return {-1.0f, 0.0f, 0.0f};
    const float range = high - low;
    float hue = -1.0f; // greys have none
    if (range > 0.0f) {
        if (r == high)
            hue = 60.0f * ((g - b) / range);
        else if (g == high)
            hue = 60.0f * ((b - r) / range + 2.0f);
        else
            hue = 60.0f * ((r - g) / range + 4.0f);
        if (hue < 0.0f)
            hue += 360.0f;
    }
    return {hue, range / high, high};
}

} // namespace

bool SwatchOrderLess(ColourRgba a, ColourRgba b)
{
    const Hsv x = toHsv(a);
    const Hsv y = toHsv(b);
    if (x.saturation != y.saturation)
        return x.saturation < y.saturation;
    if (x.value != y.value)
        return x.value < y.value;
    return x.hue < y.hue;
}

// ---- groups ----------------------------------------------------------------------------------

ColourModelGroup::~ColourModelGroup() = default;

bool ColourModelGroup::isRecent() const
{
    return false;
}

String ColourModelGroupGeneric::title() const
{
    return m_group->name();
}

int ColourModelGroupGeneric::count() const
{
    return m_group->count();
}

String ColourModelGroupGeneric::itemText(int index) const
{
    IColourSource* member = inRange(index, count()) ? m_group->at(index) : nullptr;
    return member ? member->name() : String();
}

SmartColour ColourModelGroupGeneric::colourAt(int index) const
{
    IColourSource* member = inRange(index, count()) ? m_group->at(index) : nullptr;
    return member ? SmartColour(member) : SmartColour();
}

bool ColourModelGroupGeneric::apply(wxWindow*, int index, SmartColour& target)
{
    if (index < 0)
        return false;
    target.assign(colourAt(index));
    return true;
}

String ColourModelGroupRecent::title() const
{
    return translate(L"Recent");
}

int ColourModelGroupRecent::count() const
{
    return int(recentList().size());
}

String ColourModelGroupRecent::itemText(int index) const
{
    return inRange(index, count()) ? recentList()[std::size_t(index)].name() : String();
}

SmartColour ColourModelGroupRecent::colourAt(int index) const
{
    return inRange(index, count()) ? recentList()[std::size_t(index)] : SmartColour();
}

bool ColourModelGroupRecent::apply(wxWindow*, int index, SmartColour& target)
{
    target.assign(colourAt(index));
    return true;
}

bool ColourModelGroupRecent::isRecent() const
{
    return true;
}

String ColourModelGroupSingleBase::title() const
{
    return m_title;
}

int ColourModelGroupSingleBase::count() const
{
    return 0;
}

String ColourModelGroupSingleBase::itemText(int) const
{
    return String();
}

SmartColour ColourModelGroupSingleBase::colourAt(int) const
{
    return SmartColour();
}

ColourModelGroupDefault::ColourModelGroupDefault() : ColourModelGroupSingleBase(translate(L"Default")) {}

bool ColourModelGroupDefault::apply(wxWindow*, int, SmartColour& target)
{
    target.resetToDefault();
    return true;
}

ColourModelGroupPicker::ColourModelGroupPicker() : ColourModelGroupSingleBase(translate(L"Custom...")) {}

bool ColourModelGroupPicker::apply(wxWindow* host, int, SmartColour& target)
{
    wxColourData data;
    data.SetChooseFull(true);
    data.SetColour(target.toWxColour());
    wxColourDialog dialog(host, &data);
    if (dialog.ShowModal() == wxID_CANCEL)
        return false;
    const wxColour chosen = dialog.GetColourData().GetColour();
    target.setColour(ColourRgba{chosen.Red(), chosen.Green(), chosen.Blue(), chosen.Alpha()});
    return true;
}

// ---- recent list -----------------------------------------------------------------------------

const std::deque<SmartColour>& RecentColours()
{
    return recentList();
}

void AddRecentColour(const SmartColour& colour)
{
    std::deque<SmartColour>& list = recentList();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == colour) {
            if (it != list.begin()) {
                SmartColour found(*it);
                list.erase(it);
                list.emplace_front(found);
            }
            return;
        }
    }
    while (list.size() > kRecentLimit - 1)
        list.pop_back();
    list.emplace_front(colour);
}

void ClearRecentColours()
{
    recentList().clear();
}

// ---- the tree of all groups ------------------------------------------------------------------

ColourModel::ColourModel()
    : m_picker(new ColourModelGroupPicker), m_default(new ColourModelGroupDefault), m_recent(new ColourModelGroupRecent)
{
    m_groups = {m_picker, m_default, m_recent};
    appendRegistryGroups(m_groups);
}

ColourModel::~ColourModel() = default;

ColourModelGroup* ColourModel::groupOf(const ModelIndex& index) const
{
    if (index.node())
        return static_cast<ColourModelGroup*>(index.node());
    return inRange(index.row(), int(m_groups.size())) ? m_groups[std::size_t(index.row())].get() : nullptr;
}

String ColourModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay)
        return String();
    ColourModelGroup* group = groupOf(index);
    if (!group)
        return String();
    return index.node() ? group->itemText(index.row()) : group->title();
}

int ColourModel::rowCount(const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return int(m_groups.size());
    if (parent.node())
        return 0;
    ColourModelGroup* group = groupOf(parent);
    return group ? group->count() : 0;
}

ModelIndex ColourModel::createIndex(int row, int column, const ModelIndex& parent) const
{
    if (parent.row() < 0)
        return inRange(row, int(m_groups.size())) ? ModelIndex(row, column) : ModelIndex::invalid();
    if (parent.node())
        return ModelIndex::invalid();
    ColourModelGroup* group = groupOf(parent);
    return group && inRange(row, group->count()) ? ModelIndex(row, column, group) : ModelIndex::invalid();
}

ModelIndex ColourModel::parent(const ModelIndex& index) const
{
    if (!index.node())
        return ModelIndex::invalid();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == index.node())
            return ModelIndex(int(i), 0);
    return ModelIndex::invalid();
}

bool ColourModel::hasChildren(const ModelIndex& index) const
{
    if (index.row() < 0)
        return true;
    if (index.node())
        return false;
    ColourModelGroup* group = groupOf(index);
    return group && group->count() > 0;
}

std::uint32_t ColourModel::flags(const ModelIndex&) const
{
    return 5;
}

bool ColourModel::isGroupRow(const ModelIndex& index) const
{
    return !index.node() && inRange(index.row(), int(m_groups.size()));
}

bool ColourModel::isRecentEntry(const ModelIndex& index) const
{
    return index.node() && index.node() == m_recent.get();
}

ModelIndex ColourModel::addRecent(const SmartColour& colour)
{
    AddRecentColour(colour);
    notifyChanged();
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].get() == m_recent.get())
            return createIndex(0, 0, ModelIndex(int(i), 0));
    return ModelIndex::invalid();
}

// ---- one group -------------------------------------------------------------------------------

ColourModelGroupModel::ColourModelGroupModel(const RCPtr<ColourModelGroup>& group) : m_group(group) {}

ColourModelGroupModel::~ColourModelGroupModel() = default;

String ColourModelGroupModel::text(const ModelIndex& index, int role) const
{
    if (role != RoleDisplay || !inRange(index.row(), m_group->count()))
        return String();
    return m_group->itemText(index.row());
}

int ColourModelGroupModel::rowCount(const ModelIndex& parent) const
{
    return parent.row() < 0 ? m_group->count() : 0;
}

SmartColour ColourModelGroupModel::colourAt(const ModelIndex& index) const
{
    return inRange(index.row(), m_group->count()) ? m_group->colourAt(index.row()) : SmartColour();
}

ModelIndex ColourModelGroupModel::indexOf(const SmartColour& colour) const
{
    for (int i = 0; i < m_group->count(); ++i)
        if (m_group->colourAt(i) == colour)
            return ModelIndex(i, 0);
    return ModelIndex::invalid();
}

// ---- auto-completion -------------------------------------------------------------------------

ColourModelAutoComplete::ColourModelAutoComplete()
{
    m_groups.emplace_back(new ColourModelGroupRecent);
    appendRegistryGroups(m_groups);
}

ColourModelAutoComplete::~ColourModelAutoComplete() = default;

ColourModelGroup* ColourModelAutoComplete::locate(int row, int& item) const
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

String ColourModelAutoComplete::text(const ModelIndex& index, int role) const
{
    int item = 0;
    ColourModelGroup* group = role == RoleDisplay ? locate(index.row(), item) : nullptr;
    return group ? group->itemText(item) : String();
}

int ColourModelAutoComplete::rowCount(const ModelIndex& parent) const
{
    if (parent.row() >= 0)
        return 0;
    int n = 0;
    for (const auto& group : m_groups)
        n += group->count();
    return n;
}

std::uint32_t ColourModelAutoComplete::flags(const ModelIndex&) const
{
    return 5;
}

SmartColour ColourModelAutoComplete::colourAt(const ModelIndex& index) const
{
    int item = 0;
    ColourModelGroup* group = locate(index.row(), item);
    return group ? group->colourAt(item) : SmartColour();
}

// ---- swatch table ----------------------------------------------------------------------------

ColourSwatchModel::ColourSwatchModel()
{
    ColourGroup& named = NamedColourGroup();
    for (int i = 0; i < named.count(); ++i)
        if (IColourSource* source = named.at(i))
            m_sources.push_back(source);
    const auto rgba = [](const IColourSource* s) {
        ColourRgba c;
        s->colour(c);
        return c;
    };
    std::stable_sort(m_sources.begin(), m_sources.end(),
                     [&](const IColourSource* a, const IColourSource* b) { return SwatchOrderLess(rgba(a), rgba(b)); });
}

ColourSwatchModel::~ColourSwatchModel() = default;

IColourSource* ColourSwatchModel::sourceAt(const ModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= rowCount() || !inRange(index.column(), Columns))
        return nullptr;
    return m_sources[std::size_t(index.row() * Columns + index.column())];
}

String ColourSwatchModel::text(const ModelIndex& index, int role) const
{
    IColourSource* source = role == RoleEdit ? sourceAt(index) : nullptr;
    return source ? source->name() : String();
}

int ColourSwatchModel::rowCount(const ModelIndex& parent) const
{
    return parent.row() < 0 ? int(m_sources.size()) / Columns : 0;
}

int ColourSwatchModel::columnCount(const ModelIndex&) const
{
    return Columns;
}

bool ColourSwatchModel::cellColour(const ModelIndex& index, int, std::uint32_t& colour) const
{
    IColourSource* source = sourceAt(index);
    if (!source)
        return false;
    ColourRgba c;
    source->colour(c);
    colour = (std::uint32_t(c.red) << 16) | (std::uint32_t(c.green) << 8) | c.blue;
    return true;
}

} // namespace orvo::gui::wx
