#pragma once
// Colour groups: the fixed "System" (31 toolkit system colours) and "Named" (146 web colours)
// groups, the "Preferences" group that the theme settings fill, and the registry that lists
// them for reference texts. Names compare ignoring case.

#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_smartcolour.h"

namespace orvo::gui::wx {

class ColourGroup : public GuardedObject
{
public:
    explicit ColourGroup(const String& name) : m_name(name) {}
    ~ColourGroup() override;

    const String& name() const
    {
        return m_name;
    }
    /// The group name, a slash and the source's name.
    virtual String referenceOf(const IColourSource* source) const;
    virtual int count() const = 0;
    virtual IColourSource* at(int index) const = 0;
    /// The first member of exactly that colour, -1 when none.
    virtual int indexOfColour(ColourRgba colour) const;
    /// The first member of that name (ignoring case, with the older names), -1 when none.
    virtual int indexOf(const String& name) const;

    IColourSource* find(const String& name) const;
    /// Opaque black when there is no such member.
    ColourRgba colourOf(const String& name) const;
    wxColour wxColourOf(const String& name) const;

private:
    String m_name;
};

class ColourGroupSystem : public ColourGroup
{
public:
    ColourGroupSystem();
    ~ColourGroupSystem() override;
    int count() const override;
    IColourSource* at(int index) const override;
    ColourSourceSystem* member(int index) const;
    /// Tells the followers of every member, in index order.
    void onSystemColoursChanged();

private:
    std::vector<std::unique_ptr<ColourSourceSystem>> m_members;
};

class ColourGroupStatic : public ColourGroup
{
public:
    ColourGroupStatic();
    ~ColourGroupStatic() override;
    int count() const override;
    IColourSource* at(int index) const override;

private:
    std::vector<std::unique_ptr<ColourSourceStatic>> m_members;
};

/// Owns its members and deletes them with itself.
class ColourGroupCustomBase : public ColourGroup
{
public:
    using ColourGroup::ColourGroup;
    ~ColourGroupCustomBase() override;
    int count() const override;
    IColourSource* at(int index) const override;
    /// Takes ownership; a null pointer throws "Null pointer in 'push_back()'".
    void add(IColourSource* source);
    /// The first member that follows the source, else null.
    IColourSource* findBySource(const IColourSource* source) const;

private:
    std::vector<std::unique_ptr<IColourSource>> m_members;
};

class ColourGroupPreferences : public ColourGroupCustomBase
{
public:
    ColourGroupPreferences() : ColourGroupCustomBase(L"Preferences") {}
};

ColourGroupSystem& SystemColourGroup();
ColourGroupStatic& NamedColourGroup();
ColourGroupPreferences& PreferencesColourGroup();

class ColourGroupRegistry
{
public:
    static ColourGroupRegistry& instance();
    /// 0 System, 1 Named, 2 Preferences, then any further groups.
    int count() const;
    ColourGroup* at(int index) const;
    int indexOf(const String& name) const;
    ColourGroup* find(const String& name) const;

private:
    std::vector<ColourGroup*> m_more;
};

} // namespace orvo::gui::wx
