#pragma once
// A registry value as stored: its type code and its bytes.

#include <cstdint>
#include <vector>

#include "orvo/orvo_string.h"

namespace orvo {

class RegistryValue
{
public:
    RegistryValue() = default;
    RegistryValue(std::uint32_t type, std::vector<std::uint8_t> data) : type(type), data(std::move(data)) {}
    /// REG_SZ: the text's UTF-16 units and one null character.
    RegistryValue(const String& text);

    /// REG_SZ as text up to the first null character; otherwise the default, or a
    /// RegistryException without a flag.
    String toString(const String& defaultValue = String(), bool* ok = nullptr) const;
    /// REG_DWORD: whether the number is not 0.
    bool toBool(bool defaultValue = false, bool* ok = nullptr) const;

    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
};

} // namespace orvo
