#include "orvo/orvo_registryvalue.h"

#include "orvo/orvo_winapiexception.h"
#include "orvo/platform/registry.h"

#include <cstring>

namespace orvo {

namespace {

bool checkType(std::uint32_t actual, std::uint32_t wanted, bool* ok)
{
    if (actual == wanted) {
        if (ok)
            *ok = true;
        return true;
    }
    if (!ok)
        throw RegistryException(String("Incorrect type for conversion"));
    *ok = false;
    return false;
}

} // namespace

RegistryValue::RegistryValue(const String& text) : type(platform::registry::REG_SZ)
{
    const std::u16string units = ToUtf16(text);
    data.resize((units.size() + 1) * 2);
    std::memcpy(data.data(), units.data(), units.size() * 2);
}

String RegistryValue::toString(const String& defaultValue, bool* ok) const
{
    if (!checkType(type, platform::registry::REG_SZ, ok))
        return defaultValue;
    std::u16string units(data.size() / 2, u'\0');
    // An empty value has no buffer, and memcpy takes no null pointer even for zero bytes.
    if (!units.empty())
        std::memcpy(units.data(), data.data(), units.size() * 2);
    const std::size_t end = units.find(u'\0');
    return FromUtf16(units.data(), end == std::u16string::npos ? units.size() : end);
}

bool RegistryValue::toBool(bool defaultValue, bool* ok) const
{
    if (!checkType(type, platform::registry::REG_DWORD, ok))
        return defaultValue;
    std::uint32_t number = 0;
    if (!data.empty())
        std::memcpy(&number, data.data(), std::min<std::size_t>(data.size(), 4));
    return number != 0;
}

} // namespace orvo
