#pragma once
// A property that groups the properties below it in the property model.

#include "orvo/orvo_property.h"

namespace orvo {

class PropertyCategory : public Property
{
public:
    PropertyCategory(const String& id, const String& name, const String& hint = String());

    PropertyCategory* asCategory() override;
    String id() const override;
    String name() const override;
    String description() const override;
    String valueText() const override;
    void setValueText(const String& text) override;
    Variant variant() const override;
    void setVariant(const Variant& value) override;
    bool isDefault() const override;
    /// The save flag.
    bool shouldSave() const override;
    bool isEditable() const override;
    bool isExpanded() const override;
    void setExpanded(bool expanded) override;
    bool isCategory() const override;

    void setShouldSave(bool save)
    {
        m_save = save;
    }

private:
    String m_id;
    String m_name;
    String m_hint;
    bool m_expanded = true;
    bool m_save = true;
};

} // namespace orvo
