#include "orvocom/orvocom_ecuidentity.h"

namespace orvocom {

EcuIdentity::EcuIdentity() : m_values(orvo::JsonValue::Object)
{
}

EcuIdentity::EcuIdentity(const orvo::String& name, const orvo::String& version) : EcuIdentity()
{
    setString("Name", name);
    setString("Version", version);
    setString("DefinitionType", orvo::String("kiv"));
}

orvo::String EcuIdentity::getString(std::string_view key) const
{
    const orvo::JsonValue* value = entries().find(key);
    if (value == nullptr || value->kind() != orvo::JsonValue::String)
        return orvo::String();
    return orvo::FromUtf8(std::string(value->stringValue()));
}

void EcuIdentity::setString(std::string_view key, const orvo::String& value)
{
    m_values.asObject()[key].setString(orvo::ToUtf8(value));
}

} // namespace orvocom
