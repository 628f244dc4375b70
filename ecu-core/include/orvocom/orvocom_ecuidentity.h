#pragma once
// Which ECU software a definition, calibration, connected ECU, installed definition or firmware
// package belongs to: an open record of named JSON values with UTF-8 keys, compared exactly.
// Comparing two identities decides whether a calibration fits a definition.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "orvo/orvo_jsonvalue.h"
#include "orvo/orvo_string.h"

namespace orvocom {

/// What an identity takes from a parsed description of another maker's ECU.
struct A2lDescriptionSummary
{
    bool hasProject = false;
    std::string projectName;
    std::string projectLongId;
    std::optional<std::string> projectVersion;
    bool hasModule = false;
    std::string moduleName;
    std::string moduleLongId;
    std::optional<std::string> epk;
    std::optional<double> epkAddress;
    std::optional<std::string> ecu;
    std::optional<std::string> moduleVersion;
};

class EcuIdentity
{
public:
    EcuIdentity();
    /// A definition known by name and version only: "Name", "Version", "DefinitionType" = "kiv".
    EcuIdentity(const orvo::String& name, const orvo::String& version);
    static EcuIdentity fromNameAndVersion(const orvo::String& name, const orvo::String& version)
    {
        return EcuIdentity(name, version);
    }
    /// "Path", "FileName", "DefinitionType" "A2L", "FileSha1", the project and first module's
    /// names and versions, then "Name".
    static EcuIdentity fromA2l(const orvo::String& path, const A2lDescriptionSummary& description,
                               const std::string& sha1);
    /// The same with the lower-case hexadecimal SHA-1 of the file content.
    static EcuIdentity fromA2lFile(const orvo::String& path, const A2lDescriptionSummary& description,
                                   std::string_view content);

    /// Replaces the content with the object in the text; false (content kept) for malformed
    /// text or a root that is not an object.
    bool parseJson(std::string_view text);
    /// Compact JSON.
    std::string toJson() const;
    /// Indented JSON.
    std::string toText() const;

    const orvo::JsonObject& entries() const { return m_values.asObject(); }
    std::size_t size() const { return entries().size(); }
    bool has(std::string_view key) const { return entries().find(key) != nullptr; }
    const orvo::JsonValue* find(std::string_view key) const { return entries().find(key); }
    void remove(std::string_view key);

    /// Null unless the value is a text.
    std::optional<std::string> getStringValue(std::string_view key) const;
    /// Empty when absent or not a text.
    orvo::String getString(std::string_view key) const;
    void setString(std::string_view key, const orvo::String& value);
    void setNumber(std::string_view key, double value);
    void setBool(std::string_view key, bool value);
    /// The default when absent or not a number.
    double getNumber(std::string_view key, double defaultValue) const;
    /// False when absent or not a bool.
    bool getBool(std::string_view key) const;

    orvo::String getName() const { return getString("Name"); }
    orvo::String getEpk() const { return getString("EPK"); }
    orvo::String getVersionEntry() const { return getString("Version"); }
    orvo::String getVirtualVersion() const { return getString("VirtualVersion"); }
    /// "ModelBuildID", else "Version", else "EPK", else "FileSha1".
    orvo::String getBuildText() const;
    bool hasCalBlockTransfer() const { return getBool("HasCalBlockTransfer"); }
    double getCalBlockTransfer(double defaultValue) const { return getNumber("HasCalBlockTransfer", defaultValue); }
    bool isNameOnly() const;
    bool isPathOnly() const;
    bool hasModelBuildId() const { return has("ModelBuildID"); }
    /// Without the dot.
    orvo::String getPathExtension() const;
    bool isKiv() const;
    bool isA2l() const;
    /// The "ModelVersion" array as n -> v.
    std::map<orvo::String, orvo::String> getModelVersions() const;

    /// The first of the version entries, else derived from the project name.
    orvo::String getVersion() const;
    orvo::String buildDescription() const;
    /// buildDescription, or "Unknown".
    orvo::String getDescription() const;
    /// True when both identities name the same software.
    bool compare(const EcuIdentity& other) const;
    /// Without "ModelBuildID" and "ModelVersion" (when it has a build id) and "VirtualVersion".
    EcuIdentity withoutBuildDetails() const;

private:
    orvo::JsonValue m_values;
};

} // namespace orvocom
