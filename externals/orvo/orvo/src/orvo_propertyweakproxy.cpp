#include "orvo/orvo_propertyweakproxy.h"

namespace orvo {

PropertyWeakProxy::PropertyWeakProxy(Property* target, const String& id, const String& name, const String& hint,
                                     bool presentAsCategory)
    : PropertyCategory(id, name, hint), m_target(target), m_presentAsCategory(presentAsCategory)
{
}

PropertyCategory* PropertyWeakProxy::asCategory()
{
    return m_presentAsCategory ? this : nullptr;
}

String PropertyWeakProxy::id() const
{
    if (auto* t = target())
        return t->id();
    return PropertyCategory::id();
}

String PropertyWeakProxy::name() const
{
    if (auto* t = target())
        return t->name();
    return PropertyCategory::name();
}

String PropertyWeakProxy::description() const
{
    if (auto* t = target())
        return t->description();
    return PropertyCategory::description();
}

String PropertyWeakProxy::valueText() const
{
    if (auto* t = target())
        return t->valueText();
    return String();
}

void PropertyWeakProxy::setValueText(const String& text)
{
    if (auto* t = target())
        t->setValueText(text);
}

wxWindow* PropertyWeakProxy::createEditor(wxWindow* parent, Model* model, long style)
{
    if (auto* t = target())
        return t->createEditor(parent, model, style);
    return nullptr;
}

wxWindow* PropertyWeakProxy::createEditorIn(const PropertyEditorContext& context)
{
    if (auto* t = target())
        return t->createEditorIn(context);
    return nullptr;
}

void PropertyWeakProxy::destroyEditor(wxWindow* editor)
{
    if (auto* t = target())
        t->destroyEditor(editor);
    else
        Property::destroyEditor(editor);
}

void PropertyWeakProxy::drawValue(PropertyValueRenderer& renderer, gui::wx::GridCellRenderInfo& cell)
{
    if (auto* t = target())
        t->drawValue(renderer, cell);
    else
        Property::drawValue(renderer, cell);
}

bool PropertyWeakProxy::isDefault() const
{
    if (auto* t = target())
        return t->isDefault();
    return true;
}

bool PropertyWeakProxy::shouldSave() const
{
    if (auto* t = target())
        return t->shouldSave();
    return PropertyCategory::shouldSave();
}

bool PropertyWeakProxy::isEditable() const
{
    if (auto* t = target())
        return t->isEditable();
    return false;
}

bool PropertyWeakProxy::isEnabled() const
{
    if (auto* t = target())
        return t->isEnabled();
    return Property::isEnabled();
}

void PropertyWeakProxy::setEnabled(bool enabled)
{
    if (auto* t = target())
        t->setEnabled(enabled);
    else
        Property::setEnabled(enabled);
}

bool PropertyWeakProxy::isExpanded() const
{
    auto* t = target();
    if (t && !m_presentAsCategory)
        return t->isExpanded();
    return PropertyCategory::isExpanded();
}

void PropertyWeakProxy::setExpanded(bool expanded)
{
    auto* t = target();
    if (t && !m_presentAsCategory)
        t->setExpanded(expanded);
    else
        PropertyCategory::setExpanded(expanded);
}

bool PropertyWeakProxy::isCategory() const
{
    return m_presentAsCategory;
}

bool PropertyWeakProxy::isUnset() const
{
    if (auto* t = target())
        return t->isUnset();
    return false;
}

void PropertyWeakProxy::setUnset(bool unset)
{
    if (auto* t = target())
        t->setUnset(unset);
}

bool PropertyWeakProxy::canUnset() const
{
    if (auto* t = target())
        return t->canUnset();
    return false;
}

void PropertyWeakProxy::notifyChanged()
{
    if (auto* t = target())
        t->notifyChanged();
}

bool PropertyWeakProxy::isExpired() const
{
    if (auto* t = target())
        return t->isExpired();
    return true;
}

void PropertyWeakProxy::expire()
{
    m_target.reset();
}

void PropertyWeakProxy::serialize(Archive& archive)
{
    if (auto* t = target())
        t->serialize(archive);
    else if (m_presentAsCategory)
        Property::serialize(archive);
}

} // namespace orvo
