#pragma once
// The record of every installed ECU definition: which definition (its identity), where its file
// lies and where it came from, kept by name and version key, and its manifest file
// "ecu_installations.xml" that several running programs share. Callers hold the installer lock.

#include <cstdint>
#include <map>
#include <string>

#include "orvo/orvo_datetime.h"
#include "orvo/orvo_string.h"
#include "orvo/orvo_uuid.h"
#include "orvocom/orvocom_ecuidentity.h"

namespace orvocom {

/// The folder installed definitions are copied to: the all-users data folder, the vendor folder
/// name, "KIV" (or the folder set for the process); made with its parents when `create`.
orvo::String definitionsFolder(bool create = false);
/// Replaces the definitions folder for the process; empty restores the default.
void setDefinitionsFolder(const orvo::String& folder);
/// "ORVO" until the application sets it.
orvo::String vendorFolderName();
void setVendorFolderName(const orvo::String& name);
/// The per-user roaming data folder, the vendor folder name, "v4_00", "ecu_installations.xml".
orvo::String installationsManifestPath();

struct InstalledEcu
{
    /// Relative to the definitions folder, or an absolute path.
    orvo::String fileName;
    orvo::String originalPath;
    bool checkForUpdates = true;
    EcuIdentity identity;
    std::string identityText;
    orvo::FileTime fileTime = 0;

    orvo::String name() const;
    /// "ModelBuildID", "Version", "EPK" or "FileSha1", the first present; else empty.
    orvo::String versionKey() const;
    /// The file name when it has a folder part, else joined to the definitions folder.
    orvo::String fullPath() const;
    /// The identity's "FileSha1", else the SHA-1 of the file (lower-case hexadecimal).
    std::string getFileSha1() const;

    friend bool operator==(const InstalledEcu& a, const InstalledEcu& b);
};

class EcuInstallations
{
public:
    using Versions = std::map<orvo::String, InstalledEcu>;

    EcuInstallations();

    const orvo::Uuid& revision() const { return m_revision; }
    const std::map<orvo::String, Versions>& installations() const { return m_installations; }
    std::size_t count() const;

    /// Through the alias of a trimmed name too; null when neither finds it.
    const Versions* versionsOf(const orvo::String& name) const;
    const InstalledEcu* find(const orvo::String& name, const orvo::String& version) const;
    /// The identity's own name first, then every name; a record matches by "InstallPath"
    /// naming its file, or by identity comparison.
    const InstalledEcu* findByIdentity(const EcuIdentity& identity) const;
    const InstalledEcu* findInstallationOf(const InstalledEcu& record) const;
    /// True when the collection changed (and got a new revision).
    bool addOrUpdate(const InstalledEcu& record);
    bool remove(const InstalledEcu& record);

    /// The manifest text, declaration included.
    std::string toXml() const;
    /// Replaces the content with the manifest's; false (content kept) without an
    /// "installations" element. orvo::Exception for text that is not XML or a bad revision.
    bool fromXml(const std::string& text);

private:
    void store(const orvo::String& name, const orvo::String& version, const InstalledEcu& record);

    orvo::Uuid m_revision;
    std::map<orvo::String, Versions> m_installations;
    std::map<orvo::String, orvo::String> m_aliases;
};

} // namespace orvocom
