#include "teskv4/usersettings.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_exception.h"
#include "orvocom/orvocom_portoptions.h"

bool UserSettings::boolSetting(const orvo::String& key, bool defaultValue, const orvo::ISettings& settings)
{
    const orvo::Variant value = settings.valueForKey(key, orvo::Variant::null());
    if (value.type() == orvo::Variant::Type::Null || value.isEmpty())
        return defaultValue;
    return (value.toInt64() & 0xFF) != 0;
}

void UserSettings::applyCommsOptions() const
{
    orvocom::PortOptions::load(*this);
}

void UserSettings::serialize(orvo::Archive& archive)
{
    orvo::Settings::serialize(archive);
    if (archive.isLoading())
        applyCommsOptions();
}

namespace {

// Until the settings file has its folders element, the A2L folder lives among the keyed values.
const wchar_t* const kA2lFolderKey = L"folders/a2l";

} // namespace

orvo::String UserSettings::getLastFolder(const orvo::String& kind) const
{
    if (kind == L"a2l")
        return valueForKey(orvo::String(kA2lFolderKey), orvo::Variant(orvo::String())).toString();
    throw orvo::Exception(orvo::String("UserSettings::getLastFolder: unhandled key"));
}

void UserSettings::setLastFolder(const orvo::String& kind, const orvo::String& folder)
{
    if (kind != L"a2l")
        throw orvo::Exception(orvo::String("UserSettings::setLastFolder: unhandled key"));
    if (getLastFolder(kind) != folder)
        setValueForKey(orvo::String(kA2lFolderKey), orvo::Variant(folder));
}

AppSettings& appSettings()
{
    static AppSettings settings;
    return settings;
}

orvo::String appSettingText(const orvo::String& key)
{
    return appSettings().settings.valueForKey(key, orvo::Variant(orvo::String())).toString();
}
