#pragma once
// Properties whose value is a smart colour or a smart gradient that someone else owns: the cell
// shows a swatch and the value's name, a picker edits in place (one shared picker per kind,
// a private one while the shared one is busy), and a property linked to a parent of its kind
// follows the parent's value until it is changed. GUI thread.

#include "orvo/orvo_gui_wx_smartcolour.h"
#include "orvo/orvo_gui_wx_smartgradient.h"
#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_property.h"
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

} // namespace orvo
