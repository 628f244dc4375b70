#pragma once
// One named, typed, editable setting of a view, dialog or component. Properties are shared by
// counted references (the property model's nodes hold them) and watched by guarded pointers
// (editors and their updaters), and tell their listeners when their state changes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <forward_list>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

class wxWindow;

namespace orvo {

namespace gui::wx {
struct GridCellRenderInfo;
}

class Archive;
class Model;
class Property;
class PropertyCategory;

class PropertyListener
{
public:
    virtual ~PropertyListener();
    virtual void onPropertyChanged(Property* property) = 0;
};

/// The drawing a property's value cell falls back to; the property grid's renderer provides it.
class PropertyValueRenderer
{
public:
    virtual void drawDefaultValue(gui::wx::GridCellRenderInfo& cell) = 0;

protected:
    ~PropertyValueRenderer() = default;
};

/// Where an in-place editor is to be created.
struct PropertyEditorContext
{
    Model* model = nullptr;
    wxWindow* parent = nullptr;
    bool inGrid = false;
};

/// How a property's own editor is to be made.
struct PropertyEditorOptions
{
    wxWindow* parent = nullptr;
    /// Inside a grid cell, where the cell draws the frame.
    bool borderless = false;
    /// When set, the editor changes the property only while this object exists.
    GuardedPtr<GuardedObject> owner;
};

class Property : public RefCountedGuardedObject
{
public:
    Property() = default;
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
    ~Property() override;

    virtual PropertyCategory* asCategory();
    virtual String id() const = 0;
    virtual String name() const = 0;
    /// The help text.
    virtual String description() const = 0;
    virtual String valueText() const = 0;
    virtual void setValueText(const String& text) = 0;
    virtual Variant variant() const = 0;
    virtual void setVariant(const Variant& value) = 0;
    /// The non-GUI library creates no editors: null unless a property of the GUI library says otherwise.
    virtual wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0);
    virtual wxWindow* createEditorIn(const PropertyEditorContext& context);
    virtual void destroyEditor(wxWindow* editor);
    /// Draws the value cell; the renderer's default drawing unless a property draws its own.
    virtual void drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell);
    virtual bool isDefault() const = 0;
    virtual bool shouldSave() const;
    virtual bool isEditable() const;
    virtual bool isEnabled() const;
    virtual void setEnabled(bool enabled);
    virtual bool isExpanded() const;
    virtual void setExpanded(bool expanded);
    virtual bool isCategory() const;
    /// Optional values: a property whose value is switched off is unset.
    virtual bool isUnset() const;
    virtual bool isValueDimmed() const;
    virtual void setUnset(bool unset);
    virtual bool canUnset() const;
    /// setUnset(true), then isUnset().
    virtual bool unset();
    virtual void notifyChanged();
    /// True once the object behind the property is gone or expire() was called.
    virtual bool isExpired() const;
    virtual void expire();
    /// The attribute "value" of the current element holds the value text.
    virtual void serialize(Archive& archive);
    virtual bool isMulti() const;
    /// Whether every property that a multiple property stands for holds the same value.
    virtual bool isUniform() const;
    /// The value texts are equal.
    virtual bool equals(const Property& other) const;
    /// Null, or a new property that edits all the given ones at once (one reference taken for the caller).
    virtual RefCountedGuardedPtr<Property> createMultiProperty(Property* const* properties, std::size_t count);
    virtual bool isHidden() const;
    /// Shown by the property views that hide rows: the opposite of isHidden.
    bool isVisible() const
    {
        return !isHidden();
    }
    // The two reasons the forms and grids draw a value dimmed.
    bool showsValueUnset() const
    {
        return isUnset();
    }
    bool showsValueDimmed() const
    {
        return isValueDimmed();
    }
    /// Stores the flag and tells the listeners.
    virtual void setHidden(bool hidden);
    /// Re-evaluates the enabling condition; true when the enabled flag changed.
    virtual bool updateEnabled();

    void setEnableCondition(std::function<bool()> condition);
    /// A listener is added once; removing it during a notification takes effect at once.
    void addListener(PropertyListener* listener);
    void removeListener(PropertyListener* listener);
    bool hasListener(const PropertyListener* listener) const;
    void notifyListeners();

private:
    bool m_busy = false;
    std::forward_list<PropertyListener*> m_listeners;
    bool m_hidden = false;
    bool m_enabled = true;
    std::function<bool()> m_enableCondition;
};

} // namespace orvo
