#pragma once
// Stands for a property without keeping it alive; once the target is gone (or the proxy was made
// read-only) the proxy shows its own texts and refuses edits.

#include "orvo/orvo_propertycategory.h"

namespace orvo {

class PropertyWeakProxy : public PropertyCategory
{
public:
    PropertyWeakProxy(Property* target, const String& id, const String& name, const String& hint = String(),
                      bool presentAsCategory = false);

    Property* target() const
    {
        return m_target.get();
    }

    PropertyCategory* asCategory() override;
    String id() const override;
    String name() const override;
    String description() const override;
    String valueText() const override;
    void setValueText(const String& text) override;
    wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0) override;
    wxWindow* createEditorIn(const PropertyEditorContext& context) override;
    void destroyEditor(wxWindow* editor) override;
    void drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell) override;
    bool isDefault() const override;
    bool shouldSave() const override;
    bool isEditable() const override;
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;
    bool isExpanded() const override;
    void setExpanded(bool expanded) override;
    bool isCategory() const override;
    bool isUnset() const override;
    void setUnset(bool unset) override;
    bool canUnset() const override;
    void notifyChanged() override;
    bool isExpired() const override;
    /// Drops the target.
    void expire() override;
    void serialize(Archive& archive) override;

private:
    GuardedPtr<Property> m_target;
    bool m_presentAsCategory;
};

} // namespace orvo
