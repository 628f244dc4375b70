#pragma once
// One property of one style sheet as a row of a property model, and several of them (a multiple
// selection) as one row. The value is the sheet's own or inherited text; a property whose sheet
// is gone reads as empty and changes nothing.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_property.h"
#include "orvo/orvo_propertybase2.h"
#include "orvo/orvo_stylesheet.h"

namespace orvo::gui::wx {

class StyleProperty : public Property
{
public:
    struct Info
    {
        String name; ///< the style name
        String label;
        String description;
        int flags = 0;
    };

    /// Throws Exception "Style not found: %0" for a name that is not registered.
    StyleProperty(std::string_view name, StyleSheet* sheet, const String& label, const String& description);

    String id() const override;
    String name() const override;
    String description() const override;
    String valueText() const override;
    void setValueText(const String& text) override;
    Variant variant() const override;
    void setVariant(const Variant& value) override;
    bool isDefault() const override;
    bool isExpired() const override;
    /// A multiple property over every style property given (multiple ones flattened), or null when
    /// any of them is of another kind.
    RefCountedGuardedPtr<Property> createMultiProperty(Property* const* properties, std::size_t count) override;

    /// The GUI library makes the editors; without its maker there are none.
    using EditorMaker = wxWindow* (*)(StyleProperty& property, const PropertyEditorOptions& options);
    static void setEditorMaker(EditorMaker maker) noexcept;
    /// A text edit of the value text, in the mixed-value state when the members' values differ;
    /// each change of the text sets the value. Null while the sheet is gone.
    virtual wxWindow* createEditorEx(const PropertyEditorOptions& options);
    /// createEditorEx, borderless when a model hosts the editor.
    wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0) override;

    /// The sheet's own value is dropped, so the inherited one shows; false when the sheet is gone.
    virtual bool resetToDefault();
    /// True when the sheet itself holds no value.
    bool isInherited() const;

    const StyleKey* key() const
    {
        return m_key;
    }
    StyleSheet* sheet() const
    {
        return m_sheet.get();
    }
    const std::shared_ptr<const Info>& info() const
    {
        return m_info;
    }

protected:
    /// A copy sharing the original's info, key and sheet.
    StyleProperty(const StyleProperty& first, int);

private:
    const StyleKey* m_key;
    GuardedPtr<StyleSheet> m_sheet;
    std::shared_ptr<const Info> m_info;
};

} // namespace orvo::gui::wx

namespace orvo {

/// The style properties of a multiple selection: setting sets every member, the first member's
/// value stands for all.
template <>
class MultiProperty<gui::wx::StyleProperty> : public gui::wx::StyleProperty
{
public:
    explicit MultiProperty(const std::vector<gui::wx::StyleProperty*>& members);

    std::size_t memberCount() const
    {
        return m_members.size();
    }
    gui::wx::StyleProperty* member(std::size_t i) const
    {
        return m_members[i].get();
    }

    bool isMulti() const override;
    bool isUniform() const override;
    bool isEditable() const override;
    bool isEnabled() const override;
    void setValueText(const String& text) override;
    String valueText() const override;
    bool resetToDefault() override;

private:
    std::vector<RefCountedGuardedPtr<gui::wx::StyleProperty>> m_members;
};

} // namespace orvo
