#pragma once
// The lists of colour choices that colour pickers show: counted groups ("Custom...", "Default",
// the recently chosen colours, one per registered colour group), each able to put a choice into
// a smart colour, and the item models over them: a tree of all groups, one group as a flat
// list, every colour for auto-completion, and the named colours as a swatch table. GUI thread.

#include <deque>
#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_choicemodel.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelindex.h"

class wxWindow;

namespace orvo::gui::wx {

class ColourGroup;

class ColourModelGroup : public ChoiceGroup
{
public:
    ~ColourModelGroup() override;
    /// Identity: two groups that list the same colours are still two groups.
    bool isSame(const ModelPrivate* other) const
    {
        return other == this;
    }
    virtual String title() const = 0;
    virtual String itemText(int index) const = 0;
    /// The default smart colour outside the items.
    virtual SmartColour colourAt(int index) const = 0;
    /// True when the target took the item's colour.
    virtual bool apply(wxWindow* host, int index, SmartColour& target) = 0;
    virtual bool isRecent() const;

    String choiceTitle() const final
    {
        return title();
    }
    String choiceText(int index) const final
    {
        return itemText(index);
    }
};

class ColourModelGroupGeneric : public ColourModelGroup
{
public:
    explicit ColourModelGroupGeneric(ColourGroup* group) : m_group(group) {}
    String title() const override;
    int count() const override;
    String itemText(int index) const override;
    SmartColour colourAt(int index) const override;
    bool apply(wxWindow* host, int index, SmartColour& target) override;

private:
    ColourGroup* m_group;
};

class ColourModelGroupRecent : public ColourModelGroup
{
public:
    String title() const override;
    int count() const override;
    String itemText(int index) const override;
    SmartColour colourAt(int index) const override;
    bool apply(wxWindow* host, int index, SmartColour& target) override;
    bool isRecent() const override;
};

class ColourModelGroupSingleBase : public ColourModelGroup
{
public:
    explicit ColourModelGroupSingleBase(const String& title) : m_title(title) {}
    String title() const override;
    int count() const override;
    String itemText(int index) const override;
    SmartColour colourAt(int index) const override;

private:
    String m_title;
};

class ColourModelGroupDefault : public ColourModelGroupSingleBase
{
public:
    ColourModelGroupDefault();
    bool apply(wxWindow* host, int index, SmartColour& target) override;
};

/// Any colour through the toolkit's colour dialog.
class ColourModelGroupPicker : public ColourModelGroupSingleBase
{
public:
    ColourModelGroupPicker();
    bool apply(wxWindow* host, int index, SmartColour& target) override;
};

/// The process's recently chosen colours, newest first, at most 10; memory only.
const std::deque<SmartColour>& RecentColours();
void AddRecentColour(const SmartColour& colour);
void ClearRecentColours();

/// Top-level rows "Custom...", "Default", "Recent", then the registered groups; flags 5.
class ColourModel : public ChoiceTreeModel
{
public:
    ColourModel();
    ~ColourModel() override;

    ColourModelGroup* groupOf(const ModelIndex& index) const
    {
        return static_cast<ColourModelGroup*>(choiceGroupOf(index));
    }
    /// Adds to the recent list, announces the change and returns the Recent group's first row.
    ModelIndex addRecent(const SmartColour& colour);
};

class ColourModelGroupModel : public ChoiceGroupModel
{
public:
    explicit ColourModelGroupModel(const RCPtr<ColourModelGroup>& group);
    ~ColourModelGroupModel() override;

    SmartColour colourAt(const ModelIndex& index) const;
    /// The first row with an equal colour, else the invalid index.
    ModelIndex indexOf(const SmartColour& colour) const;
    ColourModelGroup& group() const
    {
        return static_cast<ColourModelGroup&>(choiceGroup());
    }
};

/// The Recent items, then those of every registered group; flags 5.
class ColourModelAutoComplete : public ChoiceAutoCompleteModel
{
public:
    ColourModelAutoComplete();
    ~ColourModelAutoComplete() override;

    SmartColour colourAt(const ModelIndex& index) const;
};

/// The named colours, 16 to a row (a short last row is dropped), in order of saturation, then
/// value, then hue; every cell's colour is its colour and its role-6 text its name.
class ColourSwatchModel : public Model
{
public:
    static constexpr int Columns = 16;

    ColourSwatchModel();
    ~ColourSwatchModel() override;

    String text(const ModelIndex& index, int role = RoleDisplay) const override;
    int rowCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    int columnCount(const ModelIndex& parent = ModelIndex::invalid()) const override;
    bool cellColour(const ModelIndex& index, int role, std::uint32_t& colour) const override;
    /// The source of a cell, null outside the table.
    IColourSource* sourceAt(const ModelIndex& index) const;

private:
    std::vector<IColourSource*> m_sources;
};

/// True when a sorts before b in the swatch table.
bool SwatchOrderLess(ColourRgba a, ColourRgba b);

} // namespace orvo::gui::wx
