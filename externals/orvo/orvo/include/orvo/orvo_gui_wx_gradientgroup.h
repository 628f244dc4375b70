#pragma once
// Gradient groups: the "Preferences" group of the application's preference gradients, custom
// groups such as "Predefined", and the process-wide registry that finds them by name (ignoring
// case) for reference texts. GUI thread only; everything lives until the process ends.

#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_smartgradient.h"

namespace orvo::gui::wx {

class GradientGroup
{
public:
    explicit GradientGroup(const String& name) : m_name(name) {}
    virtual ~GradientGroup();
    GradientGroup(const GradientGroup&) = delete;
    GradientGroup& operator=(const GradientGroup&) = delete;

    const String& name() const
    {
        return m_name;
    }
    /// The group name, "/" and the member's name.
    virtual String referenceText(const IGradientSource* member) const;
    virtual int count() const = 0;
    virtual IGradientSource* at(int index) const = 0;
    /// The first member with an equal gradient, -1 when none.
    virtual int indexOfGradient(const Gradient& gradient) const;
    /// The first member of that name ignoring case, -1 when none.
    virtual int indexOf(const String& name) const;

private:
    String m_name;
};

/// Owns its members.
class GradientGroupCustomBase : public GradientGroup
{
public:
    using GradientGroup::GradientGroup;
    ~GradientGroupCustomBase() override;
    int count() const override;
    IGradientSource* at(int index) const override;
    /// Takes ownership; a null pointer throws "Null pointer in 'push_back()'".
    void add(IGradientSource* member);

private:
    std::vector<std::unique_ptr<IGradientSource>> m_members;
};

class GradientGroupCustom : public GradientGroupCustomBase
{
public:
    using GradientGroupCustomBase::GradientGroupCustomBase;
};

class GradientGroupPreferences : public GradientGroupCustomBase
{
public:
    static GradientGroupPreferences& instance();

private:
    GradientGroupPreferences() : GradientGroupCustomBase(L"Preferences") {}
};

/// "Preferences" answers at index 0; added groups follow in insertion order.
class GradientGroups
{
public:
    static GradientGroups& instance();
    int count() const;
    GradientGroup* at(int index) const;
    int indexOf(const String& name) const;
    /// Takes ownership. A taken name destroys the group and gives -1; otherwise the group's
    /// position among the added groups (its index minus 1).
    int add(GradientGroup* group);
    int addCustom(const String& name);

private:
    GradientGroups() = default;
    std::vector<std::unique_ptr<GradientGroup>> m_groups;
};

} // namespace orvo::gui::wx
