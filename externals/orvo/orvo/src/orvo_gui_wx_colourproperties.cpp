#include "orvo/orvo_gui_wx_colourproperties.h"

#include <wx/app.h>

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_gui_wx_colourgridcellrenderer.h"
#include "orvo/orvo_gui_wx_colourpicker.h"
#include "orvo/orvo_gui_wx_destroylater.h"
#include "orvo/orvo_gui_wx_gradientgridcellrenderer.h"
#include "orvo/orvo_gui_wx_gradientpicker.h"
#include "orvo/orvo_variant.h"

namespace orvo {

using gui::wx::ColourPicker;
using gui::wx::GradientPicker;
using gui::wx::SmartColour;
using gui::wx::SmartGradient;

namespace {

/// The in-place editor one property kind shares: one property edits through it at a time.
template <class Picker>
struct SharedEditor
{
    GuardedPtr<Picker> picker;
    bool busy = false;
    SignalConnection connection;
};

SharedEditor<ColourPicker>& sharedColourEditor()
{
    static SharedEditor<ColourPicker> editor;
    return editor;
}

SharedEditor<GradientPicker>& sharedGradientEditor()
{
    static SharedEditor<GradientPicker> editor;
    return editor;
}

SharedEditor<ColourPicker>& sharedPlainColourEditor()
{
    static SharedEditor<ColourPicker> editor;
    return editor;
}

ColourPicker* makePicker(ColourPicker*, wxWindow* parent)
{
    return new ColourPicker(parent, wxBORDER_NONE);
}

GradientPicker* makePicker(GradientPicker*, wxWindow* parent)
{
    return new GradientPicker(parent);
}

/// Takes the shared picker (made on first use, else moved to the parent) unless it is busy;
/// then a private one. The value is given and the update step connected; a failure releases
/// the picker before it passes on.
template <class Picker, class Give, class Connect>
Picker* openPicker(SharedEditor<Picker>& shared, wxWindow* parent, Give give, Connect connect)
{
    Picker* picker = nullptr;
    const bool own = shared.busy;
    if (own)
        picker = makePicker(static_cast<Picker*>(nullptr), parent);
    else
    {
        picker = shared.picker.get();
        if (!picker)
        {
            picker = makePicker(static_cast<Picker*>(nullptr), parent);
            shared.picker = picker;
        }
        else if (picker->GetParent() != parent)
            picker->Reparent(parent);
        shared.busy = true;
    }
    try
    {
        give(*picker);
        if (own)
            connect(*picker);
        else
            shared.connection = SignalConnection(connect(*picker));
        picker->Show();
    }
    catch (...)
    {
        if (own)
            picker->Destroy();
        else
        {
            shared.connection.disconnect();
            shared.busy = false;
        }
        throw;
    }
    return picker;
}

template <class Picker>
void closePicker(SharedEditor<Picker>& shared, wxWindow* editor)
{
    if (editor && editor == shared.picker.get())
    {
        editor->Hide();
        if (wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr)
            if (top != editor->GetParent())
                editor->Reparent(top);
        shared.connection.disconnect();
        shared.busy = false;
        return;
    }
    if (editor)
        gui::wx::DestroyLater(editor);
}

/// After the picker changed: the edited value takes it; a value back at its default relinks
/// the property, another one unlinks it or is announced.
template <class Property, class Value>
void afterEdit(GuardedPtr<Property>& property, Value& edited)
{
    Property* p = property.get();
    if (!p)
        return;
    if (edited.isDefault())
        p->setLinked(true);
    else if (p->isLinked())
        p->setLinked(false);
    else
        p->notifyChanged();
}

} // namespace

// ---- shared ------------------------------------------------------------------------------

template <class T>
SmartValueProperty<T>::SmartValueProperty(const String& name, const String& label, const String& description,
                                          T* edited, const wchar_t* className)
    : TPropertyBase<T>(name, label, description), m_edited(edited), m_className(className)
{
}

template <class T>
SmartValueProperty<T>::~SmartValueProperty() = default;

template <class T>
String SmartValueProperty<T>::valueText() const
{
    return effectiveValue().name();
}

template <class T>
void SmartValueProperty<T>::setValueText(const String&)
{
    throw InternalException(String(m_className) + L"::setValue not expected");
}

template <class T>
Variant SmartValueProperty<T>::variant() const
{
    return Variant(valueText());
}

template <class T>
void SmartValueProperty<T>::setVariant(const Variant&)
{
    throw InternalException(String(m_className) + L"::setValueVariant not expected");
}

template <class T>
const T& SmartValueProperty<T>::effectiveValue() const
{
    if (this->m_linked)
        if (auto* parent = static_cast<const SmartValueProperty*>(this->m_parent.get()))
            return parent->effectiveValue();
    return *m_edited;
}

template <class T>
const T& SmartValueProperty<T>::value() const
{
    return *m_edited;
}

template <class T>
void SmartValueProperty<T>::assignValue(const T& value)
{
    *m_edited = value;
}

template <class T>
bool SmartValueProperty<T>::isDefault() const
{
    return this->m_linked || m_edited->isDefault();
}

template <class T>
bool SmartValueProperty<T>::resetToDefault()
{
    m_edited->resetToDefault();
    return true;
}

template <class T>
void SmartValueProperty<T>::serialize(Archive& archive)
{
    bool found = false;
    {
        ArchiveElementScope scope(archive, L"value");
        found = scope.isOpen();
        if (found)
            m_edited->serialize(archive);
    }
    if (!archive.isLoading())
        return;
    if (!found)
    {
        this->m_linked = true;
        return;
    }
    if (this->m_linked)
        this->setLinked(false);
    else
        this->notifyChanged();
}

template class SmartValueProperty<SmartColour>;
template class SmartValueProperty<SmartGradient>;

// ---- colour --------------------------------------------------------------------------------

SmartColourProperty::SmartColourProperty(const String& name, const String& label, SmartColour* edited,
                                         const String& description)
    : SmartValueProperty(name, label, description.empty() ? label : description, edited, L"SmartColourProperty")
{
}

SmartColourProperty::~SmartColourProperty() = default;

void SmartColourProperty::setParent(TPropertyBase* parent)
{
    TPropertyBase::setParent(parent);
    if (!parent)
        return;
    m_edited->setDefaultSource(const_cast<SmartColour*>(&parent->value()));
    m_edited->resetToDefault();
}

wxWindow* SmartColourProperty::createEditor(wxWindow* parent, Model*, long)
{
    GuardedPtr<SmartColourProperty> self(this);
    SmartColour* edited = m_edited;
    return openPicker(
        sharedColourEditor(), parent, [&](ColourPicker& picker) { picker.setColour(*edited); },
        [self, edited](ColourPicker& picker) {
            GuardedPtr<ColourPicker> guarded(&picker);
            return picker.colourChanged.connect([self, edited, guarded](SmartColour) mutable {
                ColourPicker* p = guarded.get();
                if (!p)
                    return;
                try
                {
                    edited->assign(p->colour());
                }
                catch (const gui::wx::CircularReferenceError&)
                {
                    p->setColour(*edited);
                    return;
                }
                afterEdit(self, *edited);
            });
        });
}

void SmartColourProperty::destroyEditor(wxWindow* editor)
{
    closePicker(sharedColourEditor(), editor);
}

void SmartColourProperty::drawValue(PropertyValueRenderer&, gui::wx::GridCellRenderInfo& cell)
{
    const SmartColour& shown = effectiveValue();
    gui::wx::ColourGridCellRenderer renderer([&shown](gui::wx::GridCellRenderInfo&, ColourRgba& colour, bool& valid) {
        colour = shown.colour();
        valid = shown.isValid();
    });
    renderer.draw(cell);
}


// ---- gradient ------------------------------------------------------------------------------

SmartGradientProperty::SmartGradientProperty(const String& name, const String& label, SmartGradient* edited,
                                             const String& description)
    : SmartValueProperty(name, label, description, edited, L"SmartGradientProperty")
{
}

SmartGradientProperty::~SmartGradientProperty() = default;

void SmartGradientProperty::setParent(TPropertyBase* parent)
{
    TPropertyBase::setParent(parent);
    if (!parent)
        return;
    // The source the parent has now, not the parent itself.
    *m_edited = parent->value();
    m_edited->makeDefault();
}

wxWindow* SmartGradientProperty::createEditor(wxWindow* parent, Model*, long)
{
    GuardedPtr<SmartGradientProperty> self(this);
    SmartGradient* edited = m_edited;
    return openPicker(
        sharedGradientEditor(), parent, [&](GradientPicker& picker) { picker.setGradient(*edited); },
        [self, edited](GradientPicker& picker) {
            GuardedPtr<GradientPicker> guarded(&picker);
            return picker.gradientChanged.connect([self, edited, guarded](SmartGradient) mutable {
                GradientPicker* p = guarded.get();
                if (!p)
                    return;
                try
                {
                    edited->assign(p->gradient());
                }
                catch (const gui::wx::CircularReferenceError&)
                {
                    p->setGradient(*edited);
                    return;
                }
                afterEdit(self, *edited);
            });
        });
}

void SmartGradientProperty::destroyEditor(wxWindow* editor)
{
    closePicker(sharedGradientEditor(), editor);
}

void SmartGradientProperty::drawValue(PropertyValueRenderer&, gui::wx::GridCellRenderInfo& cell)
{
    const SmartGradient& shown = effectiveValue();
    gui::wx::GradientGridCellRenderer renderer(
        [&shown](gui::wx::GridCellRenderInfo&, gui::wx::Gradient& gradient, bool& valid) {
            gradient = shown.gradient();
            valid = shown.source() != &gui::wx::InvalidGradientSource::instance();
        });
    renderer.draw(cell);
}


// ---- plain colour values -------------------------------------------------------------------

String ColourPropertyPolicy::toText(const ColourRgba& value) const
{
    return FormatHtmlColour(value);
}

bool ColourPropertyPolicy::fromText(const String& text, ColourRgba& value) const
{
    if (!text.StartsWith(L"#"))
        return false;
    ColourRgba parsed{0, 0, 0, 255};
    if (!ParseColour(text, parsed))
        return false;
    value = parsed;
    return true;
}

Variant ColourPropertyPolicy::toVariant(const ColourRgba& value) const
{
    return Variant(toText(value));
}

bool ColourPropertyPolicy::fromVariant(const Variant& variant, ColourRgba& value) const
{
    bool ok = true;
    const String text = variant.toString(&ok);
    return ok && fromText(text, value);
}

wxWindow* ColourPropertyPolicy::openEditor(const ColourPropertyPolicy& policy, const ColourRgba& value,
                                           wxWindow* parent, std::function<void(const ColourRgba&)> changed)
{
    auto connect = [changed](ColourPicker& picker) {
        GuardedPtr<ColourPicker> guarded(&picker);
        return picker.colourChanged.connect([changed, guarded](SmartColour) {
            if (ColourPicker* p = guarded.get())
                changed(p->colour().colour());
        });
    };
    if (!policy.privatePicker)
        return openPicker(
            sharedPlainColourEditor(), parent, [&](ColourPicker& picker) { picker.setColour(SmartColour(value)); },
            connect);
    auto* picker = new ColourPicker(parent, policy.pickerStyle);
    try
    {
        picker->setColour(SmartColour(value));
        connect(*picker);
        picker->Show();
    }
    catch (...)
    {
        picker->Destroy();
        throw;
    }
    return picker;
}

void ColourPropertyPolicy::destroyPolicyEditor(wxWindow* editor)
{
    closePicker(sharedPlainColourEditor(), editor);
}

void ColourPropertyPolicy::drawCell(const ColourRgba& value, gui::wx::GridCellRenderInfo& cell)
{
    gui::wx::ColourGridCellRenderer renderer([value](gui::wx::GridCellRenderInfo&, ColourRgba& colour, bool& valid) {
        colour = value;
        valid = true;
    });
    renderer.draw(cell);
}

bool ColourPropertyPolicy::serializeValue(Archive& archive, ColourRgba& value)
{
    String text = archive.isLoading() ? String() : FormatHtmlColour(value);
    const bool present = archive.serializeElement(String(L"value"), text);
    if (!archive.isLoading() || !present)
        return false;
    ColourRgba parsed{0, 0, 0, 255};
    if (!ParseColour(text, parsed))
    {
        // The value stays as it was; the archive's reader hears why.
        archive.reportError(String(L"Not a colour: \"") + text + L"\"");
        return false;
    }
    value = parsed;
    return true;
}

} // namespace orvo
