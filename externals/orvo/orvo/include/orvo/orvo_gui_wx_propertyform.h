#pragma once
// The properties of a property model as a scrolling form: a section per category (title, rows,
// a thin closing line), each row a label beside the property's own editor. The form rebuilds
// when the model's set of properties changes and follows each row's enabled and dimmed state
// on every update-UI pass.

#include <type_traits>

#include <wx/weakref.h>

#include <memory>
#include <vector>

#include "orvo/orvo_gui_wx_panel.h"
#include "orvo/orvo_gui_wx_scrolledwindow.h"
#include "orvo/orvo_modelindex.h"

class wxGridBagSizer;
class wxBoxSizer;
class wxUpdateUIEvent;

namespace orvo {
class Property;
class PropertyCategory;
class PropertyModel;
} // namespace orvo

namespace orvo::gui::wx {

class IconLabel;
class Label;

/// A one-pixel line in the shadow colour that never takes the focus.
class CategorySeparator : public Panel
{
public:
    explicit CategorySeparator(wxWindow* parent);
};

class PropertyForm : public ScrolledWindow
{
public:
    struct FormRow
    {
        GuardedPtr<PropertyModel> model;
        GuardedPtr<Property> property;
        wxWeakRef<wxWindow> label;
        wxWeakRef<wxWindow> editor;
        wxColour labelColour;
        wxColour editorColour;
        bool dimmed = false;
        bool disabled = false;
    };
    struct FormSection
    {
        GuardedPtr<PropertyModel> model;
        PropertyCategory* category = nullptr;
        Label* title = nullptr;
        CategorySeparator* separator = nullptr;
        std::vector<std::unique_ptr<FormRow>> rows;
    };

    PropertyForm(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& position = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);
    ~PropertyForm() override;

    void setModel(PropertyModel* model);
    PropertyModel* model() const;
    void rebuild();
    /// Throws InternalException "PropertyForm::buildControls() guard" when re-entered.
    void buildControls();
    /// Throws InternalException "PropertyForm::destroyControls() guard" while building.
    void destroyControls();
    void updateRowStates(wxUpdateUIEvent& event);
    void updateAllRowStates();

    const std::vector<std::unique_ptr<FormSection>>& sections() const noexcept
    {
        return m_sections;
    }
    IconLabel* noPropertiesLabel() const noexcept
    {
        return m_noPropertiesLabel;
    }
    const wxFont& rowFont() const noexcept
    {
        return m_rowFont;
    }
    const wxFont& titleFont() const noexcept
    {
        return m_titleFont;
    }

private:
    void addSection(PropertyCategory* category, const ModelIndex& parent);
    void addRow(FormSection& section, Property* property);
    void updateRow(FormRow& row);
    void layout();

    GuardedPtr<PropertyModel> m_model;
    bool m_building = false;
    std::vector<std::unique_ptr<FormSection>> m_sections;
    IconLabel* m_noPropertiesLabel = nullptr;
    wxBoxSizer* m_noPropertiesSizer = nullptr;
    wxGridBagSizer* m_gridSizer = nullptr;
    wxFont m_rowFont;
    wxFont m_titleFont;
};

} // namespace orvo::gui::wx
