#pragma once
// The keyed store of per-user settings values, persisted as an XML file through ArchiveXml, and
// the lists of recently used files kept beside it.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "orvo/orvo_guardedobject.h"
#include "orvo/orvo_isettings.h"
#include "orvo/orvo_signal.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_variant.h"

namespace orvo {

class Archive;

/// Ordinal order of the keys' UTF-16 code units; case-sensitive.
struct SettingsKeyLess
{
    bool operator()(const String& a, const String& b) const;
};

class RecentFiles
{
public:
    static constexpr std::size_t kMaxCount = 10;

    explicit RecentFiles(const String& path = String());

    /// Moves or inserts the path at the front, keeps at most 10, and saves the list at once.
    void add(const String& path);
    /// The empty String when out of range.
    String at(std::size_t index) const;
    std::size_t count() const
    {
        return m_paths.size();
    }
    const String& lastFile() const
    {
        return m_lastFile;
    }
    void load(const String& path);
    /// Writes only when modified.
    void save(const String& path);
    const Signal<>& changed() const
    {
        return m_changed;
    }
    const String& filePath() const
    {
        return m_filePath;
    }

private:
    String m_lastFile;
    std::vector<String> m_paths;
    bool m_modified = false;
    Signal<> m_changed;
    String m_filePath;
};

class Settings : public GuardedObject, public ISettings
{
public:
    using ValueMap = std::map<String, Variant, SettingsKeyLess>;

    Settings();
    /// Loads the file when it exists.
    explicit Settings(const String& path);
    ~Settings() override;

    virtual void loadFrom(const String& path);
    /// The shared file first (when set and present), then the per-user file over it.
    virtual void load();
    virtual void saveIfModified();
    virtual void saveTo(const String& path);
    virtual void save();
    virtual void serialize(Archive& archive);
    virtual String getLastFolder() const;
    virtual void setLastFolder(const String& folder);
    /// The folder remembered for a kind of file ("a2l", ...); the base throws.
    virtual String getLastFolder(const String& kind) const;
    virtual void setLastFolder(const String& kind, const String& folder);

    bool setValueForKey(const String& key, const Variant& value) override;
    Variant valueForKey(const String& key, const Variant& defaultValue) const override;
    void clearValueForKey(const String& key) override;

    /// "user_settings.xml" in the per-user program folder, or the override when one is set.
    static String defaultFilePath();
    static void setDefaultFilePathOverride(const String& path);
    String filePath() const;
    void setFilePath(const String& path);
    /// Read-only defaults that the per-user file overrides.
    void setSharedFilePath(const String& path)
    {
        m_sharedPath = path;
    }

    /// Replays the changes since the last load: removals as clearValueForKey, others as set.
    void applyChangesTo(ISettings& target) const;
    bool contains(const String& key) const;
    RecentFiles& recentFiles(const String& category, const String& path);

    bool isModified() const
    {
        return m_modified;
    }
    void setSavingEnabled(bool enabled)
    {
        m_savingEnabled = enabled;
    }
    const Signal<>& savedSignal() const
    {
        return *m_saved;
    }
    /// Posted to the GUI thread once per burst of changes; emitting it saves pending changes.
    const Signal<>& saveNotifier() const
    {
        return *m_saveNotifier;
    }
    const ValueMap& values() const
    {
        return m_values;
    }

private:
    void markModified();

    String m_path;
    bool m_modified = false;
    bool m_savingEnabled = true;
    ValueMap m_values;
    ValueMap m_changes;
    std::shared_ptr<Signal<>> m_saveNotifier;
    std::shared_ptr<Signal<>> m_saved;
    std::map<String, std::unique_ptr<RecentFiles>> m_recentFiles;
    String m_sharedPath;
};

} // namespace orvo
