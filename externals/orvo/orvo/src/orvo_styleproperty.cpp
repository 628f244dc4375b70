#include "orvo/orvo_styleproperty.h"

#include <atomic>

#include "orvo/orvo_exception.h"

namespace orvo::gui::wx {

namespace {
std::atomic<StyleProperty::EditorMaker> g_editorMaker{nullptr};
}

StyleProperty::StyleProperty(std::string_view name, StyleSheet* sheet, const String& label, const String& description)
    : m_key(StyleRegistry::find(name)), m_sheet(sheet)
{
    if (!m_key)
        throw Exception(translate(String("Style not found: %0")).arg(std::string(name)));
    m_info = std::make_shared<const Info>(Info{FromUtf8(std::string(name)), label, description, 0});
}

StyleProperty::StyleProperty(const StyleProperty& first, int)
    : Property(), m_key(first.m_key), m_sheet(first.m_sheet.get()), m_info(first.m_info)
{
}

String StyleProperty::id() const
{
    return m_info->name;
}

String StyleProperty::name() const
{
    return m_info->label.empty() ? m_info->name : m_info->label;
}

String StyleProperty::description() const
{
    return m_info->description;
}

String StyleProperty::valueText() const
{
    const StyleSheet* s = m_sheet.get();
    const StyleValue* v = s ? s->find(m_key) : nullptr;
    return v ? FromUtf8(v->text) : String();
}

void StyleProperty::setValueText(const String& text)
{
    if (StyleSheet* s = m_sheet.get())
        if (s->set(m_key, ToUtf8(text)))
            notifyChanged();
}

Variant StyleProperty::variant() const
{
    return Variant(valueText());
}

void StyleProperty::setVariant(const Variant& value)
{
    setValueText(value.toString());
}

bool StyleProperty::isDefault() const
{
    return isInherited();
}

bool StyleProperty::isExpired() const
{
    return m_sheet.get() == nullptr || Property::isExpired();
}

void StyleProperty::setEditorMaker(EditorMaker maker) noexcept
{
    g_editorMaker.store(maker);
}

wxWindow* StyleProperty::createEditorEx(const PropertyEditorOptions& options)
{
    const EditorMaker maker = g_editorMaker.load();
    return maker && !isExpired() ? maker(*this, options) : nullptr;
}

wxWindow* StyleProperty::createEditor(wxWindow* parent, Model* model, long)
{
    PropertyEditorOptions options;
    options.parent = parent;
    options.borderless = model != nullptr;
    return createEditorEx(options);
}

bool StyleProperty::resetToDefault()
{
    StyleSheet* s = m_sheet.get();
    if (!s)
        return false;
    s->reset(m_key);
    notifyChanged();
    return true;
}

bool StyleProperty::isInherited() const
{
    const StyleSheet* s = m_sheet.get();
    return !s || s->isUnsetHere(m_key);
}

RefCountedGuardedPtr<Property> StyleProperty::createMultiProperty(Property* const* properties, std::size_t count)
{
    std::vector<StyleProperty*> members;
    for (std::size_t i = 0; i < count; ++i) {
        Property* p = properties[i];
        if (auto* multi = dynamic_cast<MultiProperty<StyleProperty>*>(p)) {
            for (std::size_t j = 0; j < multi->memberCount(); ++j)
                if (StyleProperty* m = multi->member(j))
                    members.push_back(m);
        } else if (auto* style = dynamic_cast<StyleProperty*>(p)) {
            members.push_back(style);
        } else {
            return {};
        }
    }
    if (members.empty())
        return {};
    return RefCountedGuardedPtr<Property>(new MultiProperty<StyleProperty>(members));
}

} // namespace orvo::gui::wx

namespace orvo {

MultiProperty<gui::wx::StyleProperty>::MultiProperty(const std::vector<gui::wx::StyleProperty*>& members)
    : gui::wx::StyleProperty(*members.front(), 0)
{
    for (gui::wx::StyleProperty* m : members)
        m_members.emplace_back(m);
}

bool MultiProperty<gui::wx::StyleProperty>::isMulti() const
{
    return true;
}

bool MultiProperty<gui::wx::StyleProperty>::isUniform() const
{
    const String first = valueText();
    for (const auto& m : m_members)
        if (m && m->valueText() != first)
            return false;
    return true;
}

bool MultiProperty<gui::wx::StyleProperty>::isEditable() const
{
    for (const auto& m : m_members)
        if (m && !m->isEditable())
            return false;
    return true;
}

bool MultiProperty<gui::wx::StyleProperty>::isEnabled() const
{
    for (const auto& m : m_members)
        if (m && !m->isEnabled())
            return false;
    return true;
}

void MultiProperty<gui::wx::StyleProperty>::setValueText(const String& text)
{
    if (!m_members.front() || !m_members.front()->sheet())
        return;
    for (const auto& m : m_members)
        if (m)
            m->setValueText(text);
    notifyChanged();
}

String MultiProperty<gui::wx::StyleProperty>::valueText() const
{
    return m_members.front() ? m_members.front()->valueText() : String();
}

bool MultiProperty<gui::wx::StyleProperty>::resetToDefault()
{
    bool any = false;
    for (const auto& m : m_members)
        if (m)
            any = m->resetToDefault() || any;
    return any;
}

} // namespace orvo
