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

bool colourInRange(int index, int count)
{
    return index >= 0 && index < count;
}

std::vector<RCPtr<ChoiceGroup>> registryGroups()
{
    std::vector<RCPtr<ChoiceGroup>> groups;
    ColourGroupRegistry& registry = ColourGroupRegistry::instance();
    for (int i = 0; i < registry.count(); ++i)
        if (ColourGroup* group = registry.at(i))
            groups.emplace_back(new ColourModelGroupGeneric(group));
    return groups;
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
    IColourSource* member = colourInRange(index, count()) ? m_group->at(index) : nullptr;
    return member ? member->name() : String();
}

SmartColour ColourModelGroupGeneric::colourAt(int index) const
{
    IColourSource* member = colourInRange(index, count()) ? m_group->at(index) : nullptr;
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
    return colourInRange(index, count()) ? recentList()[std::size_t(index)].name() : String();
}

SmartColour ColourModelGroupRecent::colourAt(int index) const
{
    return colourInRange(index, count()) ? recentList()[std::size_t(index)] : SmartColour();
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

// ---- the models over the groups --------------------------------------------------------------

ColourModel::ColourModel()
    : ChoiceTreeModel(new ColourModelGroupPicker, new ColourModelGroupDefault, new ColourModelGroupRecent,
                      registryGroups())
{
}

ColourModel::~ColourModel() = default;

ModelIndex ColourModel::addRecent(const SmartColour& colour)
{
    AddRecentColour(colour);
    return recentChanged();
}

ColourModelGroupModel::ColourModelGroupModel(const RCPtr<ColourModelGroup>& group)
    : ChoiceGroupModel(RCPtr<ChoiceGroup>(group.get()))
{
}

ColourModelGroupModel::~ColourModelGroupModel() = default;

SmartColour ColourModelGroupModel::colourAt(const ModelIndex& index) const
{
    return colourInRange(index.row(), group().count()) ? group().colourAt(index.row()) : SmartColour();
}

ModelIndex ColourModelGroupModel::indexOf(const SmartColour& colour) const
{
    for (int i = 0; i < group().count(); ++i)
        if (group().colourAt(i) == colour)
            return ModelIndex(i, 0);
    return ModelIndex::invalid();
}

ColourModelAutoComplete::ColourModelAutoComplete() : ChoiceAutoCompleteModel(new ColourModelGroupRecent, registryGroups())
{
}

ColourModelAutoComplete::~ColourModelAutoComplete() = default;

SmartColour ColourModelAutoComplete::colourAt(const ModelIndex& index) const
{
    int item = 0;
    auto* group = static_cast<ColourModelGroup*>(locate(index.row(), item));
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
    if (index.row() < 0 || index.row() >= rowCount() || !colourInRange(index.column(), Columns))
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
