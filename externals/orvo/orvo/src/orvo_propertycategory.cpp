#include "orvo/orvo_propertycategory.h"

namespace orvo {

PropertyCategory::PropertyCategory(const String& id, const String& name, const String& hint)
    : m_id(id), m_name(name), m_hint(hint)
{
}

PropertyCategory* PropertyCategory::asCategory()
{
    return this;
}

String PropertyCategory::id() const
{
    return m_id;
}

String PropertyCategory::name() const
{
    return m_name;
}

String PropertyCategory::description() const
{
    return m_hint;
}

String PropertyCategory::valueText() const
{
    return String();
}

void PropertyCategory::setValueText(const String&) {}

Variant PropertyCategory::variant() const
{
    return Variant();
}

void PropertyCategory::setVariant(const Variant&) {}

bool PropertyCategory::isDefault() const
{
    return true;
}

bool PropertyCategory::shouldSave() const
{
    return m_save;
}

bool PropertyCategory::isEditable() const
{
    return false;
}

bool PropertyCategory::isExpanded() const
{
    return m_expanded;
}

void PropertyCategory::setExpanded(bool expanded)
{
    m_expanded = expanded;
}

bool PropertyCategory::isCategory() const
{
    return true;
}

} // namespace orvo
