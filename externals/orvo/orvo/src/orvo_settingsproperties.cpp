#include "orvo/orvo_settingsproperties.h"

namespace orvo {

SettingsProperty::~SettingsProperty() = default;

void SettingsProperty::load(ISettings& settings)
{
    const Variant value = settings.valueForKey(m_key, defaultValue);
    if (!value.isEmpty())
        set(value);
}

void SettingsProperty::save(ISettings& settings)
{
    Variant value;
    settings.setValueForKey(m_key, get(value));
}

void SettingsPropertyLambda::set(const Variant& value)
{
    m_setter(value);
}

Variant& SettingsPropertyLambda::get(Variant& out)
{
    out = m_getter();
    return out;
}

void SettingsPropertyAccess::set(const Variant& value)
{
    m_target->setValueForKey(key(), value);
}

Variant& SettingsPropertyAccess::get(Variant& out)
{
    out = m_target->valueForKey(key(), defaultValue);
    return out;
}

void SettingsProperties::add(std::shared_ptr<SettingsProperty> property)
{
    m_properties.push_back(std::move(property));
}

void SettingsProperties::addProperty(const String& key, SettingsPropertyLambda::Getter getter,
                                     SettingsPropertyLambda::Setter setter)
{
    add(std::make_shared<SettingsPropertyLambda>(key, std::move(getter), std::move(setter)));
}

void SettingsProperties::load(ISettings& settings) const
{
    for (const auto& p : m_properties)
        p->load(settings);
}

void SettingsProperties::save(ISettings& settings) const
{
    for (const auto& p : m_properties)
        p->save(settings);
}

} // namespace orvo
