#pragma once
// The lists of gradient choices that pickers show: small counted groups (an editor entry,
// "Default", the recently used gradients, one per registered gradient group), each able to
// apply a choice to a smart gradient, and three item models over them: a tree of all groups,
// a flat list of one group and a flat list of every gradient for auto-completion. GUI thread.

#include <deque>
#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_choicemodel.h"
#include "orvo/orvo_gui_wx_smartgradient.h"
#include "orvo/orvo_model.h"
#include "orvo/orvo_modelindex.h"

class wxWindow;

namespace orvo::gui::wx {

class GradientGroup;

class GradientModelGroup : public ChoiceGroup
{
public:
    ~GradientModelGroup() override;
    virtual String groupName() const = 0;
    virtual String entryText(int index) const = 0;
    /// A default smart gradient outside the entries.
    virtual SmartGradient entryGradient(int index) const = 0;
    /// True when the target changed.
    virtual bool apply(wxWindow* parent, int index, SmartGradient& target) = 0;
    /// The recent list: pickers skip it when they look for the group of a gradient.
    virtual bool isHistory() const;

    String choiceTitle() const final
    {
        return groupName();
    }
    String choiceText(int index) const final
    {
        return entryText(index);
    }
};

/// The members of a registered gradient group; the group lives as long as the process.
class GradientModelGroupGeneric : public GradientModelGroup
{
public:
    explicit GradientModelGroupGeneric(GradientGroup* group) : m_group(group) {}
    String groupName() const override;
    int count() const override;
    String entryText(int index) const override;
    SmartGradient entryGradient(int index) const override;
    bool apply(wxWindow* parent, int index, SmartGradient& target) override;

private:
    GradientGroup* m_group;
};

class GradientModelGroupRecent : public GradientModelGroup
{
public:
    String groupName() const override;
    int count() const override;
    String entryText(int index) const override;
    SmartGradient entryGradient(int index) const override;
    bool apply(wxWindow* parent, int index, SmartGradient& target) override;
    bool isHistory() const override;
};

/// One clickable row with a label and no entries.
class GradientModelGroupSingleBase : public GradientModelGroup
{
public:
    explicit GradientModelGroupSingleBase(const String& label) : m_label(label) {}
    String groupName() const override;
    int count() const override;
    String entryText(int index) const override;
    SmartGradient entryGradient(int index) const override;

private:
    String m_label;
};

class GradientModelGroupDefault : public GradientModelGroupSingleBase
{
public:
    GradientModelGroupDefault();
    /// Resets the target to its default.
    bool apply(wxWindow* parent, int index, SmartGradient& target) override;
};

/// "Custom...": designing a gradient needs the gradient editor dialog; without it nothing is
/// applied.
class GradientModelGroupPicker : public GradientModelGroupSingleBase
{
public:
    GradientModelGroupPicker();
    bool apply(wxWindow* parent, int index, SmartGradient& target) override;
};

/// The process's recently used gradients, newest first, at most 10.
const std::deque<SmartGradient>& RecentGradients();
/// An equal entry moves to the front; otherwise a copy goes in front and the oldest beyond 10 go.
void AddRecentGradient(const SmartGradient& gradient);
void ClearRecentGradients();

/// Top-level rows: "Custom...", "Default", "Recent", then the registered groups as they are
/// when the model is made; an entry's index holds its group as the node. Flags 5 everywhere.
class GradientModel : public ChoiceTreeModel
{
public:
    GradientModel();
    ~GradientModel() override;

    /// The group of a top-level row or of an entry; null otherwise.
    GradientModelGroup* groupOf(const ModelIndex& index) const
    {
        return static_cast<GradientModelGroup*>(choiceGroupOf(index));
    }
    /// Adds to the recent list, announces the change and returns the recent group's row 0.
    ModelIndex addRecent(const SmartGradient& gradient);
};

class GradientModelGroupModel : public ChoiceGroupModel
{
public:
    explicit GradientModelGroupModel(const RCPtr<GradientModelGroup>& group);
    ~GradientModelGroupModel() override;

    SmartGradient entryGradient(const ModelIndex& index) const;
    /// Column 0 of the first entry equal to the gradient, else the invalid index.
    ModelIndex find(const SmartGradient& gradient) const;
    GradientModelGroup& group() const
    {
        return static_cast<GradientModelGroup&>(choiceGroup());
    }
};

/// The entries of the recent group and then of every registered group, one after the other.
class GradientModelAutoComplete : public ChoiceAutoCompleteModel
{
public:
    GradientModelAutoComplete();
    ~GradientModelAutoComplete() override;

    SmartGradient entryGradient(const ModelIndex& index) const;
};

/// The pickers' lists: the recent group first, then one per registered group.
std::vector<std::unique_ptr<GradientModelGroupModel>> GradientGroupModels();

} // namespace orvo::gui::wx
