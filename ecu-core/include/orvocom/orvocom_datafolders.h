#pragma once
// The per-user folders for each kind of file, kept in the current user's registry under
// "Software\ORVO\Orvocom" (subkeys "Dir", "Defaults" and "ECU"), and the default folder and file
// name of a calibration for an ECU name and version. Registry failures never escape: they give
// the defaults. Folder texts end with the path separator.

#include <cstdint>

#include "orvo/orvo_registrykey.h"
#include "orvo/orvo_string.h"

namespace orvocom {

class EcuIdentity;

/// The kinds of folders, numbered as the callers use them.
enum DataFolderKind : std::int32_t
{
    TemplateFolder = 0,
    DashboardFolder = 1,
    FirmwareFolder = 2,
    DefinitionFolder = 3,
    CalibrationFolder = 4,
    LogFolder = 5,
    ExportFolder = 6,
};

/// The registry value name of a kind ("Cal"); empty for other numbers.
orvo::String dataFolderValueName(std::int32_t kind);
/// The folder name of a kind ("Calibrations"); empty for other numbers.
orvo::String dataFolderDisplayName(std::int32_t kind);

/// The stored folder of a kind, else the fallback folder's subfolder of the kind's name (then
/// stored); for calibrations the last folder, or the ECU's and version's subfolders, as set.
orvo::String dataFolderForKind(std::int32_t kind, const orvo::String& ecuName = orvo::String(),
                               const orvo::String& version = orvo::String());
/// Stores a non-empty folder, with its trailing separator, under the kind's value name.
void storeDataFolderForKind(std::int32_t kind, const orvo::String& folder);
/// The stored definitions folder of the previous version; empty when there is none.
orvo::String previousDefinitionsFolder();

/// The base key; throws orvo::RegistryException when it cannot be opened.
orvo::RegistryKey openSettingsRegistryKey();
/// The subkey "ECU" of the base key, created when missing; throws like openSettingsRegistryKey.
orvo::RegistryKey openEcuRegistryKey();

/// "." name, "." version when there is one, then the extension as given.
orvo::String calibrationFileSuffix(const orvo::String& name, const orvo::String& version,
                                   const orvo::String& extension);
orvo::String calibrationFileSuffixFor(const EcuIdentity& identity, const orvo::String& extension);
/// The folder (or the calibrations folder of the name and version when empty) joined with the
/// base name, then the suffix.
orvo::String calibrationFilePath(const orvo::String& folder, const orvo::String& baseName, const orvo::String& name,
                                 const orvo::String& version, const orvo::String& extension);
orvo::String calibrationFilePathFor(const orvo::String& folder, const orvo::String& baseName,
                                    const EcuIdentity& identity, const orvo::String& extension);

} // namespace orvocom
