#include "orvo/orvo_settings.h"

#include "orvo/orvo_archive.h"
#include "orvo/orvo_archivexml.h"
#include "orvo/orvo_logging.h"
#include "orvo/orvo_signalchannel.h"
#include "orvo/orvo_stringarg.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace orvo {

namespace {

std::uint32_t firstUnit(wchar_t c)
{
    const auto cp = std::uint32_t(c);
    return cp < 0x10000 ? cp : 0xD800 + ((cp - 0x10000) >> 10);
}

bool fileExists(const String& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(std::filesystem::path(path.toStdWString()), ec);
}

String& defaultPathOverride()
{
    static String path;
    return path;
}

String productFolder()
{
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else
        base = std::filesystem::temp_directory_path();
    return String((base / "Orvo").wstring());
}

} // namespace

bool SettingsKeyLess::operator()(const String& a, const String& b) const
{
    const std::size_t n = std::min(a.length(), b.length());
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t x = a[i], y = b[i];
        if (x == y)
            continue;
        const auto ux = firstUnit(x), uy = firstUnit(y);
        if (ux != uy)
            return ux < uy;
        return std::uint32_t(x) < std::uint32_t(y); // same lead surrogate: the trail orders as the code point
    }
    return a.length() < b.length();
}

// ---------------------------------------------------------------------------------------------

RecentFiles::RecentFiles(const String& path) : m_filePath(path) {}

void RecentFiles::add(const String& path)
{
    const auto it = std::find(m_paths.begin(), m_paths.end(), path);
    if (it != m_paths.end())
        m_paths.erase(it);
    m_paths.insert(m_paths.begin(), path);
    if (m_paths.size() > kMaxCount)
        m_paths.resize(kMaxCount);
    m_lastFile = path;
    m_modified = true;
    m_changed.emit();
    if (!m_filePath.empty())
        save(m_filePath);
}

String RecentFiles::at(std::size_t index) const
{
    return index < m_paths.size() ? m_paths[index] : String();
}

void RecentFiles::load(const String& path)
{
    ArchiveXml archive(path, Archive::Load);
    std::vector<String> paths;
    String last;
    {
        ArchiveElementScope root(archive, L"recent_files");
        if (root.isOpen()) {
            archive.serializeAttribute(String(L"last_file"), last);
            ArchiveElementScope files(archive, L"files");
            if (files.isOpen()) {
                ArchiveElementIterator it(archive, String(L"item"));
                while (it.next()) {
                    String item;
                    archive.serialize(item);
                    paths.push_back(item);
                }
            }
        }
    }
    m_paths = std::move(paths);
    m_lastFile = last;
    m_modified = false;
    m_filePath = path;
    m_changed.emit();
}

void RecentFiles::save(const String& path)
{
    if (!m_modified)
        return;
    {
        ArchiveXml archive(path, Archive::Save);
        archive.setPretty(true);
        ArchiveElementScope root(archive, L"recent_files");
        archive.serializeAttribute(String(L"last_file"), m_lastFile);
        ArchiveElementScope files(archive, L"files");
        if (!m_paths.empty()) {
            unsigned length = unsigned(m_paths.size());
            archive.serializeAttribute(String(L"length"), length);
            for (auto& p : m_paths) {
                ArchiveElementScope item(archive, L"item");
                archive.serialize(p);
            }
        }
    }
    m_modified = false;
    m_filePath = path;
}

// ---------------------------------------------------------------------------------------------

Settings::Settings()
    : m_saveNotifier(std::make_shared<Signal<>>())
    , m_saved(std::make_shared<Signal<>>())
{
    m_saveNotifier->connect(this, &Settings::saveIfModified);
}

Settings::Settings(const String& path) : Settings()
{
    m_path = path;
    if (fileExists(path))
        loadFrom(path);
}

Settings::~Settings() = default;

String Settings::defaultFilePath()
{
    if (!defaultPathOverride().empty())
        return defaultPathOverride();
    static const String path = String((std::filesystem::path(productFolder().toStdWString()) / "user_settings.xml").wstring());
    return path;
}

void Settings::setDefaultFilePathOverride(const String& path)
{
    defaultPathOverride() = path;
}

String Settings::filePath() const
{
    return m_path.empty() ? defaultFilePath() : m_path;
}

void Settings::setFilePath(const String& path)
{
    m_path = path;
}

void Settings::loadFrom(const String& path)
{
    // The archive parses the whole file first: a damaged file throws here, before any value changes.
    ArchiveXml archive(path, Archive::Load);
    serialize(archive);
    m_modified = false;
    m_path = path;
}

void Settings::load()
{
    const String user = filePath();
    if (fileExists(m_sharedPath)) {
        loadFrom(m_sharedPath);
        const ValueMap shared = m_values;
        if (fileExists(user)) {
            loadFrom(user);
            for (const auto& [key, value] : shared)
                m_values.emplace(key, value);
        }
        m_path = user;
        return;
    }
    if (fileExists(user))
        loadFrom(user);
}

void Settings::saveIfModified()
{
    if (!m_modified)
        return;
    try {
        save();
    } catch (const Exception& e) {
        // delivered from the event loop: keep the changes pending instead of unwinding through it
        logging::logError(String("Settings not saved: %0").arg(e.message()));
        return;
    }
    m_saved->emit();
}

void Settings::saveTo(const String& path)
{
    if (!m_savingEnabled)
        return;
    {
        std::error_code ec;
        const std::filesystem::path folder = std::filesystem::path(path.toStdWString()).parent_path();
        if (!folder.empty())
            std::filesystem::create_directories(folder, ec);
        ArchiveXml archive(path, Archive::Save);
        serialize(archive);
        bool failed = false;
        archive.errorSignal().connect([&failed](const String&) { failed = true; });
        archive.flush();
        if (failed)
            throw ArchiveWriteFailException(String("Failed to write to \"%0\")").arg(path));
    }
    m_modified = false;
    m_path = path;
}

void Settings::save()
{
    saveTo(filePath());
}

void Settings::serialize(Archive& archive)
{
    ArchiveElementScope root(archive, L"settings");
    if (archive.isLoading()) {
        String text;
        if (!root.isOpen() || !archive.serializeElement(String(L"kvp"), text)) {
            m_values.clear();
            m_changes.clear();
            return;
        }
        ValueMap values;
        if (!Trim(text).empty()) {
            bool ok = false;
            const Variant parsed = Variant::fromJson(text, &ok);
            if (!ok || parsed.type() != Variant::Type::Map)
                throw ArchiveCorruptedException(String("Corrupted settings in \"%0\"").arg(archive.filePath()));
            for (const auto& [key, value] : parsed.asMap())
                values[key] = value;
        }
        m_values = std::move(values);
        m_changes.clear();
        return;
    }
    String text = L"{";
    bool first = true;
    for (const auto& [key, value] : m_values) {
        bool ok = false;
        const String json = value.toJson(&ok);
        if (!ok) {
            // one value without a text form must not cost the file all the others
            logging::logError(String("Settings: value of \"%0\" not saved").arg(key));
            continue;
        }
        if (!first)
            text += L",";
        first = false;
        text += Variant(key).toJson();
        text += L":";
        text += json;
    }
    text += L"}";
    archive.serializeElement(String(L"kvp"), text);
}

String Settings::getLastFolder() const
{
    throw Exception(String("Settings::getLastFolder not implemented"));
}

void Settings::setLastFolder(const String&)
{
    throw Exception(String("Settings::setLastFolder not implemented"));
}

String Settings::getLastFolder(const String&) const
{
    throw Exception(String("Settings::getLastFolder not implemented"));
}

void Settings::setLastFolder(const String&, const String&)
{
    throw Exception(String("Settings::setLastFolder not implemented"));
}

bool Settings::setValueForKey(const String& key, const Variant& value)
{
    if (value.isEmpty()) {
        const bool present = m_values.count(key) != 0;
        clearValueForKey(key);
        return present;
    }
    auto it = m_values.find(key);
    if (it != m_values.end() && it->second == value)
        return false;
    m_values[key] = value;
    m_changes[key] = value;
    markModified();
    return true;
}

Variant Settings::valueForKey(const String& key, const Variant& defaultValue) const
{
    const auto it = m_values.find(key);
    return it == m_values.end() ? defaultValue : it->second;
}

void Settings::clearValueForKey(const String& key)
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return;
    m_values.erase(it);
    m_changes[key] = Variant();
    markModified();
}

void Settings::markModified()
{
    if (m_modified)
        return;
    m_modified = true;
    postDelegate(*m_saveNotifier);
}

void Settings::applyChangesTo(ISettings& target) const
{
    for (const auto& [key, value] : m_changes) {
        if (value.isEmpty())
            target.clearValueForKey(key);
        else
            target.setValueForKey(key, value);
    }
}

bool Settings::contains(const String& key) const
{
    return m_values.count(key) != 0;
}

RecentFiles& Settings::recentFiles(const String& category, const String& path)
{
    auto& slot = m_recentFiles[category];
    if (!slot) {
        slot = std::make_unique<RecentFiles>(path);
        if (fileExists(path))
            slot->load(path);
    }
    return *slot;
}

} // namespace orvo
