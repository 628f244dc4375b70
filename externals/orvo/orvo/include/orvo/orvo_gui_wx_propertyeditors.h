#pragma once
// Editor controls for typed properties, bound both ways: the property's changes reach the
// control (or put it into its mixed state while the objects it stands for differ), and the
// control's value signal sets the property. Both ends are watched, so either may go first.

#include <wx/checkbox.h>

#include <algorithm>
#include <cstdint>

#include "orvo/orvo_enumnames.h"
#include "orvo/orvo_gui_wx_checkbox.h"
#include "orvo/orvo_gui_wx_databoundcombobox.h"
#include "orvo/orvo_gui_wx_knobedit.h"
#include "orvo/orvo_gui_wx_numericedits.h"
#include "orvo/orvo_gui_wx_textedit.h"
#include "orvo/orvo_propertyeditorupdater.h"
#include "orvo/orvo_realpropertyeditortarget.h"
#include "orvo/orvo_stringarg.h"

namespace orvo::gui::wx {

/// A combo of the enumeration's names (ordered by name, translated) carrying their values; only
/// the border bits of the style reach the combo, which stays editable. A property seen through
/// integers (EnumEditorAccess) brings its own names.
template <class P>
DataBoundComboBox<typename P::Value>* CreateEnumPropertyEditor(P& property, wxWindow* parent, long style)
{
    using E = typename P::Value;
    using Combo = DataBoundComboBox<E>;
    auto* combo = new Combo(parent, style & wxBORDER_MASK);
    auto fill = [combo](const auto& names) {
        for (const auto& [name, value] : names)
            combo->append(translate(name), value);
    };
    if constexpr (requires { property.enumEntries(); })
        fill(property.enumEntries());
    else
        fill(EnumNames<E>::instance().byName());
    PropertyEditorUpdater<P, Combo>::connect(
        &property, combo, [](Combo& c, const E& v) { c.setValue(v); }, [](Combo& c) { c.setMultiple(); });
    combo->valueChanged.connect(PropertyEditorUpdater<P, Combo>::setter(&property));
    return combo;
}

/// A check box; a property standing for several objects gets a three-state box, so that
/// differing values show as undetermined.
template <class P>
CheckBox* CreateBoolPropertyEditor(P& property, wxWindow* parent, long style)
{
    if (property.isMulti())
        style |= wxCHK_3STATE;
    auto* box = new CheckBox(parent, wxString(), style);
    PropertyEditorUpdater<P, CheckBox>::connect(
        &property, box, [](CheckBox& b, const bool& v) { b.SetValue(v); },
        [](CheckBox& b) { b.Set3StateValue(wxCHK_UNDETERMINED); });
    box->valueChanged.connect(PropertyEditorUpdater<P, CheckBox>::setter(&property));
    return box;
}

template <class P>
DoubleEdit* CreateRealPropertyEditor(P& property, wxWindow* parent, long style)
{
    auto* edit = new DoubleEdit(parent, style, property.value());
    PropertyEditorUpdater<P, DoubleEdit>::connect(
        &property, edit, [&property](DoubleEdit& e, const double&) { e.setText(property.valueText()); },
        [](DoubleEdit& e) { e.setMultiple(); });
    edit->valueChanged.connect(PropertyEditorUpdater<P, DoubleEdit>::setter(&property));
    return edit;
}

/// A knob edit's view of a real-valued property over minimum .. minimum + range.
template <class P>
class RealPropertyKnobValue : public EditValue
{
public:
    RealPropertyKnobValue(P* property, double minimum, double range, int decimals)
        : m_property(property), m_target(property, minimum, range, decimals), m_minimum(minimum), m_range(range)
    {
    }
    void setText(const String& text) override
    {
        if (P* p = m_property.get())
            p->setValueText(text);
    }
    void setKnobPosition(double position) override
    {
        m_target.setPosition(position);
    }
    void setValue(double value) override
    {
        m_target.setValue(value);
    }
    String text() const override
    {
        return m_target.text();
    }
    double knobPosition() const override
    {
        return m_target.position();
    }
    double value() const override
    {
        return m_target.value();
    }
    void step(int delta) override
    {
        m_target.step(delta);
    }
    BuddyRange range() const override
    {
        return BuddyRange{std::min(m_minimum, m_minimum + m_range), std::max(m_minimum, m_minimum + m_range), 0.1};
    }

private:
    GuardedPtr<P> m_property;
    // Caches the knob position, which a const read may refresh.
    mutable RealPropertyEditorTarget<P> m_target;
    double m_minimum;
    double m_range;
};

/// The knob variant of the real editor; differing values empty the text and show the hint.
template <class P>
SpinKnobEdit* CreateRealKnobPropertyEditor(P& property, wxWindow* parent, long style, double minimum, double range,
                                           int decimals = -1)
{
    auto* edit = new SpinKnobEdit(parent, 0, style);
    edit->setAdapter(RCPtr<EditValue>(new RealPropertyKnobValue<P>(&property, minimum, range, decimals)));
    PropertyEditorUpdater<P, SpinKnobEdit>::connect(
        &property, edit, [](SpinKnobEdit& e, const double& v) { e.setValue(v); },
        [](SpinKnobEdit& e) { e.edit()->setMultiple(); });
    edit->valueChanged.connect(PropertyEditorUpdater<P, SpinKnobEdit>::setter(&property));
    return edit;
}

/// The edit reports 64-bit values; the property keeps the low 32 bits.
template <class P>
UIntEdit* CreateUIntPropertyEditor(P& property, wxWindow* parent, long style)
{
    auto* edit = new UIntEdit(parent, std::uint64_t(property.value()), 10, style);
    PropertyEditorUpdater<P, UIntEdit>::connect(
        &property, edit, [](UIntEdit& e, const typename P::Value& v) { e.setValue(std::uint64_t(v)); },
        [](UIntEdit& e) { e.setMultiple(); });
    edit->valueChanged.connect([p = GuardedPtr<P>(&property)](std::uint64_t v) {
        if (P* prop = p.get())
            prop->setValue(typename P::Value(std::uint32_t(v)));
    });
    return edit;
}

/// A text edit of a folder path; the committed text goes to the property's text setter.
template <class P>
TextEdit* CreateDirPropertyEditor(P& property, wxWindow* parent, long style)
{
    auto* edit = new TextEdit(parent, property.valueText(), style);
    PropertyEditorUpdater<P, TextEdit>::connect(
        &property, edit, [](TextEdit& e, const String& v) { e.setText(v); }, [](TextEdit& e) { e.setMultiple(); });
    edit->committedTextChanged.connect([p = GuardedPtr<P>(&property)](const String& text) {
        if (P* prop = p.get())
            prop->setValueText(text);
    });
    return edit;
}

/// A yes/no property edited as its text ("Yes", "No"); the committed text goes to the
/// property's text setter, which reads it without regard to case.
template <class P>
TextEdit* CreateYesNoPropertyEditor(P& property, wxWindow* parent, long style)
{
    auto* edit = new TextEdit(parent, property.valueText(), style);
    PropertyEditorUpdater<P, TextEdit>::connect(
        &property, edit, [&property](TextEdit& e, const bool&) { e.setText(property.valueText()); },
        [](TextEdit& e) { e.setMultiple(); });
    edit->committedTextChanged.connect([p = GuardedPtr<P>(&property)](const String& text) {
        if (P* prop = p.get())
            prop->setValueText(text);
    });
    return edit;
}

} // namespace orvo::gui::wx
