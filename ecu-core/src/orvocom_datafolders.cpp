#include "orvocom/orvocom_datafolders.h"

#include "orvo/orvo_filesystem.h"
#include "orvocom/orvocom_ecuidentity.h"

#include <exception>

namespace orvocom {

namespace {

// The folder separator of this system's paths.
constexpr wchar_t FolderSeparator = L'/';

const orvo::String SettingsKeyPath(L"Software\\ORVO\\Orvocom");
const orvo::String DirSubKey(L"Dir");
const orvo::String DefaultsSubKey(L"Defaults");
const orvo::String EcuSubKey(L"ECU");

struct FolderKindNames
{
    const wchar_t* valueName;
    const wchar_t* folderName;
};

constexpr FolderKindNames FolderKinds[] = {
    {L"Template", L"Templates"}, {L"Dash", L"Dashboards"}, {L"Fin", L"FIN Files"},  {L"Kiv", L"KIV Files"},
    {L"Cal", L"Calibrations"},   {L"Log", L"Log Files"},   {L"Export", L"Import-Export"},
};

const FolderKindNames* folderKind(std::int32_t kind)
{
    return kind >= 0 && std::size_t(kind) < std::size(FolderKinds) ? &FolderKinds[kind] : nullptr;
}

orvo::RegistryKey openBelowSettings(const orvo::String& subKey)
{
    orvo::RegistryKey key(orvo::RegistryKey::currentUser());
    key.open(orvo::RegistryKey::joinPath(SettingsKeyPath, subKey), orvo::RegistryKey::ReadWrite);
    return key;
}

// A text value; false when the key or value is missing or holds no text.
bool readRegistryText(const orvo::RegistryKey& key, const orvo::String& name, orvo::String& text)
{
    bool ok = false;
    const orvo::RegistryValue value = key.queryValue(name, &ok);
    if (!ok)
        return false;
    orvo::String read = value.toString(orvo::String(), &ok);
    if (ok)
        text = std::move(read);
    return ok;
}

bool readRegistryFlag(const orvo::RegistryKey& key, const wchar_t* name)
{
    bool ok = false;
    const orvo::RegistryValue value = key.queryValue(orvo::String(name), &ok);
    return ok && value.toBool(false, &ok) && ok;
}

bool endsWithFolderSeparator(const orvo::String& folder)
{
    return !folder.empty() && folder.Last() == FolderSeparator;
}

orvo::String withFolderSeparator(const orvo::String& folder)
{
    return endsWithFolderSeparator(folder) ? folder : folder + orvo::String(1, FolderSeparator);
}

orvo::String trimmedAtRight(const orvo::String& text)
{
    orvo::String trimmed = text;
    trimmed.trimRight();
    return trimmed;
}

} // namespace

orvo::String dataFolderValueName(std::int32_t kind)
{
    const FolderKindNames* names = folderKind(kind);
    return names ? orvo::String(names->valueName) : orvo::String();
}

orvo::String dataFolderDisplayName(std::int32_t kind)
{
    const FolderKindNames* names = folderKind(kind);
    return names ? orvo::String(names->folderName) : orvo::String();
}

orvo::String dataFolderForKind(std::int32_t kind, const orvo::String& ecuName, const orvo::String& version)
{
    orvo::String folder = orvo::GetDefaultFolder();
    const FolderKindNames* names = folderKind(kind);
    if (!names)
        return folder;

    bool stored = false;
    try {
        stored = readRegistryText(openBelowSettings(DirSubKey), orvo::String(names->valueName), folder);
    } catch (const std::exception&) {
    }
    if (!stored) {
        folder = withFolderSeparator(folder) + names->folderName;
        storeDataFolderForKind(kind, folder);
    }

    if (kind != CalibrationFolder)
        return folder;
    try {
        const orvo::RegistryKey defaults = openBelowSettings(DefaultsSubKey);
        if (readRegistryFlag(defaults, L"UseLastDirectory")) {
            readRegistryText(openBelowSettings(DirSubKey), orvo::String(L"LastCalDir"), folder);
        } else if (!ecuName.empty() && readRegistryFlag(defaults, L"UseECUDirectories")) {
            folder = withFolderSeparator(folder) + trimmedAtRight(ecuName) + orvo::String(1, FolderSeparator);
            if (!version.empty() && readRegistryFlag(defaults, L"UseVersionDirectories"))
                folder += trimmedAtRight(version) + orvo::String(1, FolderSeparator);
        }
    } catch (const std::exception&) {
    }
    return folder;
}

void storeDataFolderForKind(std::int32_t kind, const orvo::String& folder)
{
    const FolderKindNames* names = folderKind(kind);
    if (!names || folder.empty())
        return;
    try {
        orvo::RegistryKey key(orvo::RegistryKey::currentUser());
        key.createPath(orvo::RegistryKey::joinPath(SettingsKeyPath, DirSubKey), orvo::RegistryKey::ReadWrite);
        key.setValue(orvo::String(names->valueName), orvo::RegistryValue(withFolderSeparator(folder)));
    } catch (const std::exception&) {
    }
}

orvo::String previousDefinitionsFolder()
{
    orvo::String folder;
    try {
        if (!readRegistryText(openBelowSettings(DirSubKey), orvo::String(L"Kiv"), folder))
            folder.clear();
    } catch (const std::exception&) {
        folder.clear();
    }
    return folder;
}

orvo::RegistryKey openSettingsRegistryKey()
{
    return openBelowSettings(orvo::String());
}

orvo::RegistryKey openEcuRegistryKey()
{
    orvo::RegistryKey key = openSettingsRegistryKey();
    key.createPath(EcuSubKey, orvo::RegistryKey::ReadWrite);
    return key;
}

orvo::String calibrationFileSuffix(const orvo::String& name, const orvo::String& version,
                                   const orvo::String& extension)
{
    orvo::String suffix = L"." + name;
    if (!version.empty())
        suffix += L"." + version;
    return suffix + extension;
}

orvo::String calibrationFileSuffixFor(const EcuIdentity& identity, const orvo::String& extension)
{
    return calibrationFileSuffix(identity.getName(), identity.getVersion(), extension);
}

orvo::String calibrationFilePath(const orvo::String& folder, const orvo::String& baseName, const orvo::String& name,
                                 const orvo::String& version, const orvo::String& extension)
{
    const orvo::String base = folder.empty() ? dataFolderForKind(CalibrationFolder, name, version) : folder;
    return orvo::AppendPath(base, baseName) + calibrationFileSuffix(name, version, extension);
}

orvo::String calibrationFilePathFor(const orvo::String& folder, const orvo::String& baseName,
                                    const EcuIdentity& identity, const orvo::String& extension)
{
    return calibrationFilePath(folder, baseName, identity.getName(), identity.getVersion(), extension);
}

} // namespace orvocom
