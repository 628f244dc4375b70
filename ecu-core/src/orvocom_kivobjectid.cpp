#include "orvocom/orvocom_kivobjectid.h"

#include "orvo/orvo_stringarg.h"

#include <array>

namespace orvocom {

namespace {

constexpr const char* kNames[] = {
    "ECU Register", "Log Buffer", "Title", "Calibration Name", "Author", "Serial Number", "Security",
    "Option", "Channel", "Table", "Map", "String", "Data Stream", "User Scalar", "Enumeration",
    "Channel Table", "Profile", "Log Map", "Category", "Log Map Target", "Feature Stat",
    "Feature Ctrl", "Virtual Object", "Undefined",
};
constexpr int kNameCount = int(sizeof(kNames) / sizeof(kNames[0]));

// Translated once; the texts live until exit.
const std::array<orvo::String, kNameCount>& translatedNames()
{
    static const std::array<orvo::String, kNameCount> names = [] {
        std::array<orvo::String, kNameCount> result;
        for (int i = 0; i < kNameCount; ++i)
            result[i] = orvo::translate(orvo::String(kNames[i]));
        return result;
    }();
    return names;
}

} // namespace

const orvo::String& objectTypeName(std::int32_t id)
{
    const auto& names = translatedNames();
    if (id < 0 || id >= UndefinedId)
        return names[UndefinedId];
    return names[id];
}

KivObjectId objectTypeFromName(const orvo::String& name)
{
    const auto& names = translatedNames();
    for (int i = 0; i < UndefinedId; ++i) {
        if (name == names[i])
            return KivObjectId(i);
    }
    if (name == orvo::String("Parameter"))
        return ParameterId;
    if (name == orvo::String("Parameter Table"))
        return ParameterTableId;
    return UndefinedId;
}

} // namespace orvocom
