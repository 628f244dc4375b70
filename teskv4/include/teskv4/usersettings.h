#pragma once
// The application's settings store: read from the shared file, then from the per-user one.

#include "orvo/orvo_settings.h"

class UserSettings : public orvo::Settings
{
public:
    /// A Boolean setting: the default when the key holds nothing, else the value's low byte.
    static bool boolSetting(const orvo::String& key, bool defaultValue, const orvo::ISettings& settings);

    /// Hands the communication options of the settings to the ECU core.
    void applyCommsOptions() const;

    /// Applies the communication options after loading.
    void serialize(orvo::Archive& archive) override;

    /// The folder remembered for "a2l" files (empty when none); other kinds throw
    /// "UserSettings::getLastFolder: unhandled key".
    orvo::String getLastFolder(const orvo::String& kind) const override;
    /// Marks the store modified only when the folder changes.
    void setLastFolder(const orvo::String& kind, const orvo::String& folder) override;
    using orvo::Settings::getLastFolder;
    using orvo::Settings::setLastFolder;
};

/// The application's settings aggregate.
struct AppSettings
{
    UserSettings settings;
};

AppSettings& appSettings();

/// The setting as text; an absent key gives the empty text.
orvo::String appSettingText(const orvo::String& key);
