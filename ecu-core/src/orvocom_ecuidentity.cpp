#include "orvocom/orvocom_ecuidentity.h"

#include "orvo/orvo_digest.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_parsers_errors.h"
#include "orvo/orvo_stringarg.h"

#include <algorithm>
#include <array>

namespace orvocom {

namespace {

// Equal texts that are not both empty.
bool sameText(const std::string& a, const std::string& b)
{
    return a == b && !a.empty();
}

std::string text(const EcuIdentity& id, std::string_view key)
{
    return id.getStringValue(key).value_or(std::string());
}

} // namespace

EcuIdentity::EcuIdentity() : m_values(orvo::JsonValue::Object)
{
}

EcuIdentity::EcuIdentity(const orvo::String& name, const orvo::String& version) : EcuIdentity()
{
    setString("Name", name);
    setString("Version", version);
    setString("DefinitionType", orvo::String("kiv"));
}

EcuIdentity EcuIdentity::fromA2l(const orvo::String& path, const A2lDescriptionSummary& d, const std::string& sha1)
{
    EcuIdentity id;
    id.setString("Path", path);
    const orvo::String stem = orvo::GetFileStem(path);
    id.setString("FileName", stem);
    id.setString("DefinitionType", orvo::String("A2L"));
    id.setString("FileSha1", orvo::FromUtf8(sha1));
    std::string name = orvo::ToUtf8(stem);
    auto& members = id.m_values.asObject();
    if (d.hasProject) {
        members["ProjectName"].setString(d.projectName);
        if (!d.projectName.empty())
            name = d.projectName;
        members["ProjectLongID"].setString(d.projectLongId);
        if (d.projectVersion)
            members["ProjectVersion"].setString(*d.projectVersion);
        if (d.hasModule) {
            members["ModuleName"].setString(d.moduleName);
            if (!d.moduleName.empty())
                name = d.moduleName;
            members["ModuleLongID"].setString(d.moduleLongId);
            if (d.epk)
                members["EPK"].setString(*d.epk);
            if (d.epkAddress)
                members["ADDR_EPK"].setDouble(*d.epkAddress);
            if (d.ecu)
                members["ECU"].setString(*d.ecu);
            if (d.moduleVersion)
                members["ModuleVersion"].setString(*d.moduleVersion);
        }
    }
    members["Name"].setString(name);
    return id;
}

EcuIdentity EcuIdentity::fromA2lFile(const orvo::String& path, const A2lDescriptionSummary& description,
                                     std::string_view content)
{
    std::uint8_t digest[20];
    orvo::Sha1(content.data(), content.size(), digest);
    std::string hex;
    static const char digits[] = "0123456789abcdef";
    for (std::uint8_t b : digest) {
        hex += digits[b >> 4];
        hex += digits[b & 0x0F];
    }
    return fromA2l(path, description, hex);
}

bool EcuIdentity::parseJson(std::string_view json)
{
    orvo::JsonValue parsed;
    try {
        if (parsed.parseObject(json))
            return false;
    } catch (const std::exception&) {
        return false;
    }
    if (parsed.kind() != orvo::JsonValue::Object)
        return false;
    m_values = std::move(parsed);
    return true;
}

std::string EcuIdentity::toJson() const
{
    return m_values.toString();
}

std::string EcuIdentity::toText() const
{
    return m_values.toStyledString();
}

void EcuIdentity::remove(std::string_view key)
{
    auto& members = m_values.asObject();
    members.erase(std::remove_if(members.begin(), members.end(), [&](const orvo::JsonMember& m) { return m.key == key; }),
                  members.end());
}

std::optional<std::string> EcuIdentity::getStringValue(std::string_view key) const
{
    return entries().findString(key);
}

orvo::String EcuIdentity::getString(std::string_view key) const
{
    const auto value = getStringValue(key);
    return value ? orvo::FromUtf8(*value) : orvo::String();
}

void EcuIdentity::setString(std::string_view key, const orvo::String& value)
{
    m_values.asObject()[key].setString(orvo::ToUtf8(value));
}

void EcuIdentity::setNumber(std::string_view key, double value)
{
    m_values.asObject()[key].setDouble(value);
}

void EcuIdentity::setBool(std::string_view key, bool value)
{
    m_values.asObject()[key].setBool(value);
}

double EcuIdentity::getNumber(std::string_view key, double defaultValue) const
{
    const orvo::JsonValue* v = find(key);
    if (!v || v->kind() != orvo::JsonValue::Number)
        return defaultValue;
    switch (v->numberKind()) {
    case orvo::JsonValue::Signed: return double(v->intValue());
    case orvo::JsonValue::Unsigned: return double(v->uintValue());
    default: return v->doubleValue();
    }
}

bool EcuIdentity::getBool(std::string_view key) const
{
    const orvo::JsonValue* v = find(key);
    return v && v->kind() == orvo::JsonValue::Boolean && v->boolValue();
}

orvo::String EcuIdentity::getBuildText() const
{
    for (const char* key : {"ModelBuildID", "Version", "EPK", "FileSha1"})
        if (const auto v = getStringValue(key))
            return orvo::FromUtf8(*v);
    return orvo::String();
}

bool EcuIdentity::isNameOnly() const
{
    return size() == 1 && has("Name");
}

bool EcuIdentity::isPathOnly() const
{
    return size() == 1 && has("Path");
}

orvo::String EcuIdentity::getPathExtension() const
{
    const orvo::String path = getString("Path");
    return path.empty() ? orvo::String() : orvo::GetFileExtensionNoDot(path);
}

bool EcuIdentity::isKiv() const
{
    const std::string type = text(*this, "DefinitionType");
    if (!type.empty())
        return type == "kiv";
    const orvo::String extension = getPathExtension();
    if (!extension.empty())
        return extension == L"kiv";
    return !getVersion().empty();
}

bool EcuIdentity::isA2l() const
{
    return text(*this, "DefinitionType") == "a2l" || getPathExtension() == L"a2l";
}

std::map<orvo::String, orvo::String> EcuIdentity::getModelVersions() const
{
    std::map<orvo::String, orvo::String> versions;
    const orvo::JsonValue* array = find("ModelVersion");
    if (!array || array->kind() != orvo::JsonValue::Array)
        return versions;
    for (const orvo::JsonValue& element : array->asArray()) {
        if (element.kind() != orvo::JsonValue::Object)
            continue;
        const auto n = element.asObject().findString("n");
        const auto v = element.asObject().findString("v");
        if (n && v)
            versions[orvo::FromUtf8(*n)] = orvo::FromUtf8(*v);
    }
    return versions;
}

orvo::String EcuIdentity::getVersion() const
{
    for (const char* key : {"VirtualVersion", "Version", "ModuleVersion", "ProjectVersion"})
        if (const auto v = getStringValue(key))
            return orvo::FromUtf8(*v);
    const std::string project = text(*this, "ProjectName");
    if (project.empty())
        return orvo::String();
    const std::size_t at = project.rfind("_v");
    if (at != std::string::npos)
        return orvo::FromUtf8(project.substr(at + 1));
    const std::string module = text(*this, "ModuleName");
    const std::string prefix = module + "_";
    if (project.compare(0, prefix.size(), prefix) == 0)
        return orvo::FromUtf8(project.substr(prefix.size()));
    return orvo::String();
}

orvo::String EcuIdentity::buildDescription() const
{
    if (has("Name")) {
        const orvo::String base = orvo::Trim(getString("Name"));
        orvo::String detail = getVirtualVersion();
        if (detail.empty()) {
            detail = orvo::Trim(getVersion());
            const auto versions = getModelVersions();
            if (!versions.empty()) {
                detail += L" SL-";
                bool first = true;
                for (const auto& [n, v] : versions) {
                    if (!first)
                        detail += L"/";
                    detail += v;
                    first = false;
                }
            }
        }
        if (has("AccessLevel"))
            detail += L" - " + getString("AccessLevel");
        return detail.empty() ? base : base + L"-" + detail;
    }
    for (const char* key : {"XcpStationID", "ProjectName", "ECU", "FileName", "EPK"})
        if (has(key))
            return getString(key);
    return orvo::String();
}

orvo::String EcuIdentity::getDescription() const
{
    const orvo::String d = buildDescription();
    return d.empty() ? orvo::translate(orvo::String("Unknown")) : d;
}

bool EcuIdentity::compare(const EcuIdentity& other) const
{
    const EcuIdentity& a = *this;
    const EcuIdentity& b = other;
    if (b.has("IsXcpConnect") && !a.has("IsXcpConnect"))
        return b.compare(a);
    const bool aKiv = a.isKiv(), bKiv = b.isKiv();
    if (aKiv && bKiv) {
        const std::string buildA = text(a, "ModelBuildID"), buildB = text(b, "ModelBuildID");
        if (!a.getBool("LegacyIdentity") && !b.getBool("LegacyIdentity") && a.has("ModelBuildID") &&
            b.has("ModelBuildID") && buildA != buildB)
            return false;
        if (orvo::Trim(a.getName()) == orvo::Trim(b.getName()) && a.getVersion() == b.getVersion())
            return true;
        return sameText(buildA, buildB);
    }
    if (aKiv != bKiv)
        return false;
    if (a.has("ForceMatch") || b.has("ForceMatch"))
        return true;
    if (sameText(text(a, "FileSha1"), text(b, "FileSha1")))
        return true;
    if (a.has("EPK") && b.has("EPK") && text(a, "EPK") != text(b, "EPK"))
        return false;
    if (a.has("IsXcpConnect")) {
        auto crossed = [&](const char* k, const char* l) {
            return sameText(text(a, k), text(b, l)) || sameText(text(a, l), text(b, k));
        };
        for (const char* key : {"FileName", "XcpStationID", "ECU"})
            if (crossed(key, "EPK"))
                return true;
        if (crossed("XcpStationID", "ProjectName") || crossed("EPK", "EPK"))
            return true;
    }
    bool matched = false;
    for (const char* key : {"ProjectName", "ProjectVersion", "ProjectLongID", "ModuleName", "ModuleVersion",
                            "ModuleLongID", "EPK"}) {
        const std::string x = text(a, key), y = text(b, key);
        if (a.has(key) && b.has(key) && x != y)
            return false;
        matched = matched || sameText(x, y);
    }
    return matched || sameText(text(a, "FileName"), text(b, "FileName"));
}

EcuIdentity EcuIdentity::withoutBuildDetails() const
{
    EcuIdentity copy = *this;
    if (copy.has("ModelBuildID")) {
        copy.remove("ModelBuildID");
        copy.remove("ModelVersion");
    }
    if (copy.has("VirtualVersion"))
        copy.remove("VirtualVersion");
    return copy;
}

} // namespace orvocom
