#pragma once
// Properties whose value is a smart colour or a smart gradient that someone else owns: the cell
// shows a swatch and the value's name, a picker edits in place (one shared picker per kind,
// a private one while the shared one is busy), and a property linked to a parent of its kind
// follows the parent's value until it is changed. Typed properties over a plain colour value
// take the colour policy: the literal as text, the same swatch and picker. GUI thread.

#include <functional>

#include "orvo/orvo_colourrgba.h"
#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_smartgradient.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_property.h"
#include "orvo/orvo_propertypolicy.h"
#include "orvo/orvo_signal.h"

namespace orvo {

/// A property over a value it shows and changes but does not own, linkable to a parent.
template <class T>
class TPropertyBase : public Property
{
public:
    TPropertyBase(const String& name, const String& label, const String& description)
        : m_name(name), m_label(label), m_description(description)
    {
    }

    String id() const override
    {
        return m_name;
    }
    String name() const override
    {
        return m_label;
    }
    String description() const override
    {
        return m_description;
    }

    TPropertyBase* parent() const
    {
        return m_parent.get();
    }
    virtual void setParent(TPropertyBase* parent)
    {
        m_parent = parent;
    }
    bool isLinked() const
    {
        return m_linked;
    }
    /// A change of the flag is announced.
    void setLinked(bool linked)
    {
        if (linked == m_linked)
            return;
        m_linked = linked;
        notifyChanged();
    }
    /// Emits valueChanged with the effective value, then tells the listeners.
    void notifyChanged() override
    {
        GuardedPtr<TPropertyBase> self(this);
        valueChanged.emit(effectiveValue());
        if (self)
            notifyListeners();
    }

    /// The parent's effective value while linked, else the edited value.
    virtual const T& effectiveValue() const = 0;
    virtual const T& value() const = 0;
    virtual void assignValue(const T& value) = 0;
    virtual bool resetToDefault() = 0;

    Signal<T> valueChanged;

protected:
    String m_name;
    String m_label;
    String m_description;
    GuardedPtr<TPropertyBase> m_parent;
    bool m_linked = false;
};

/// What a colour and a gradient property share: the edited value they point at, its text, its
/// default and its archive form. Made for SmartColour and SmartGradient only.
template <class T>
class SmartValueProperty : public TPropertyBase<T>
{
public:
    ~SmartValueProperty() override;

    String valueText() const override;
    /// Throws InternalException: the value is chosen, not typed.
    void setValueText(const String& text) override;
    Variant variant() const override;
    void setVariant(const Variant& value) override;
    bool isDefault() const override;
    bool resetToDefault() override;
    void serialize(Archive& archive) override;

    const T& effectiveValue() const override;
    const T& value() const override;
    void assignValue(const T& value) override;

protected:
    /// The class name goes into the messages of the refused setters.
    SmartValueProperty(const String& name, const String& label, const String& description, T* edited,
                       const wchar_t* className);

    T* m_edited;

private:
    const wchar_t* m_className;
};

extern template class SmartValueProperty<gui::wx::SmartColour>;
extern template class SmartValueProperty<gui::wx::SmartGradient>;

class SmartColourProperty : public SmartValueProperty<gui::wx::SmartColour>
{
public:
    /// An empty description takes the label.
    SmartColourProperty(const String& name, const String& label, gui::wx::SmartColour* edited,
                        const String& description = String());
    ~SmartColourProperty() override;

    wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0) override;
    void destroyEditor(wxWindow* editor) override;
    void drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell) override;
    /// The edited colour follows the parent's colour object until it is changed.
    void setParent(TPropertyBase* parent) override;
};

class SmartGradientProperty : public SmartValueProperty<gui::wx::SmartGradient>
{
public:
    SmartGradientProperty(const String& name, const String& label, gui::wx::SmartGradient* edited,
                          const String& description = String());
    ~SmartGradientProperty() override;

    wxWindow* createEditor(wxWindow* parent, Model* model = nullptr, long style = 0) override;
    void destroyEditor(wxWindow* editor) override;
    void drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell) override;
    /// The edited gradient follows the source the parent's gradient has now.
    void setParent(TPropertyBase* parent) override;
};

/// Typed properties whose value is a plain colour: the literal (#RRGGBB or #AARRGGBB) is the
/// text, the cell shows a swatch and the text, a colour picker edits in place (the shared one
/// unless a private one is asked for) and the archive holds the literal in a "value" element.
struct ColourPropertyPolicy : PropertyPolicy
{
    using Value = ColourRgba;

    explicit ColourPropertyPolicy(std::uint32_t mode = ModifiedWhenNotDefault,
                                  ColourRgba defaultValue_ = ColourRgba{0, 0, 0, 255})
        : PropertyPolicy(mode), defaultValue(defaultValue_)
    {
    }

    String toText(const ColourRgba& value) const;
    /// Only the hexadecimal literal is taken; other text leaves the value unchanged.
    bool fromText(const String& text, ColourRgba& value) const;
    /// The literal as text.
    Variant toVariant(const ColourRgba& value) const;
    bool fromVariant(const Variant& variant, ColourRgba& value) const;
    bool isDefaultValue(const ColourRgba& value) const
    {
        return value == defaultValue;
    }
    static bool same(const ColourRgba& a, const ColourRgba& b)
    {
        return a == b;
    }

    template <class P>
    static wxWindow* createEditor(P& property, wxWindow* parent, const String&, int)
    {
        GuardedPtr<Property> guarded(&property);
        return openEditor(property.policy(), property.value(), parent, [guarded](const ColourRgba& colour) {
            if (auto* p = dynamic_cast<P*>(guarded.get()))
                p->setValue(colour);
        });
    }
    static void destroyPolicyEditor(wxWindow* editor);
    template <class P>
    static void drawPolicyValue(P& property, gui::wx::GridCellRenderInfo& cell)
    {
        drawCell(property.value(), cell);
    }
    template <class P>
    static void serializePolicyValue(P& property, Archive& archive)
    {
        ColourRgba value = property.value();
        if (serializeValue(archive, value))
            property.setValue(value);
    }

    /// Every editor a picker of its own, made with pickerStyle, instead of the shared picker.
    bool privatePicker = false;
    long pickerStyle = 0;
    ColourRgba defaultValue;

private:
    static wxWindow* openEditor(const ColourPropertyPolicy& policy, const ColourRgba& value, wxWindow* parent,
                                std::function<void(const ColourRgba&)> changed);
    static void drawCell(const ColourRgba& value, gui::wx::GridCellRenderInfo& cell);
    /// Writes the literal, or reads it back: true when a readable value was loaded.
    static bool serializeValue(Archive& archive, ColourRgba& value);
};

} // namespace orvo
