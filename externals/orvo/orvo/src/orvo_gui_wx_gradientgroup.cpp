#include "orvo/orvo_gui_wx_gradientgroup.h"

#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

GradientGroup::~GradientGroup() = default;

String GradientGroup::referenceText(const IGradientSource* member) const
{
    return m_name + L"/" + member->name();
}

int GradientGroup::indexOfGradient(const Gradient& gradient) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (at(i)->gradient() == gradient)
            return i;
    return -1;
}

int GradientGroup::indexOf(const String& name) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (at(i)->name().CmpNoCase(name) == 0)
            return i;
    return -1;
}

GradientGroupCustomBase::~GradientGroupCustomBase() = default;

int GradientGroupCustomBase::count() const
{
    return int(m_members.size());
}

IGradientSource* GradientGroupCustomBase::at(int index) const
{
    return m_members.at(std::size_t(index)).get();
}

void GradientGroupCustomBase::add(IGradientSource* member)
{
    if (!member)
        throw Exception(L"Null pointer in 'push_back()'");
    m_members.emplace_back(member);
}

GradientGroupPreferences& GradientGroupPreferences::instance()
{
    static GradientGroupPreferences group;
    return group;
}

GradientGroups& GradientGroups::instance()
{
    static GradientGroups groups;
    return groups;
}

int GradientGroups::count() const
{
    return int(m_groups.size()) + 1;
}

GradientGroup* GradientGroups::at(int index) const
{
    if (index == 0)
        return &GradientGroupPreferences::instance();
    return m_groups.at(std::size_t(index - 1)).get();
}

int GradientGroups::indexOf(const String& name) const
{
    for (int i = 0, n = count(); i < n; ++i)
        if (at(i)->name().CmpNoCase(name) == 0)
            return i;
    return -1;
}

int GradientGroups::add(GradientGroup* group)
{
    std::unique_ptr<GradientGroup> owned(group);
    if (!owned || indexOf(owned->name()) >= 0)
        return -1;
    m_groups.push_back(std::move(owned));
    return int(m_groups.size()) - 1;
}

int GradientGroups::addCustom(const String& name)
{
    return add(new GradientGroupCustom(name));
}

} // namespace orvo::gui::wx
