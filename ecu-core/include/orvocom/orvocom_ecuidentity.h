#pragma once
// Which ECU software a definition, calibration or connected ECU belongs to: an ordered record
// of named JSON values with UTF-8 keys.

#include <cstddef>
#include <string>
#include <string_view>

#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_string.h"

namespace orvocom {

class EcuIdentity
{
public:
    EcuIdentity();
    /// A definition known by name and version only: "Name", "Version", "DefinitionType" = "kiv".
    EcuIdentity(const orvo::String& name, const orvo::String& version);

    const orvo::JsonObject& entries() const
    {
        return m_values.asObject();
    }
    std::size_t size() const
    {
        return entries().size();
    }
    bool has(std::string_view key) const
    {
        return entries().find(key) != nullptr;
    }
    /// Empty when absent or not a text.
    orvo::String getString(std::string_view key) const;
    void setString(std::string_view key, const orvo::String& value);

private:
    orvo::JsonValue m_values;
};

} // namespace orvocom
