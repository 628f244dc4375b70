#include "orvocom/orvocom_ecuinstallations.h"

#include "orvo/orvo_dom.h"
#include "orvo/orvo_exception.h"
#include "orvo/orvo_filehash.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_logging.h"

#include <mutex>

namespace orvocom {

namespace {

std::mutex& folderMutex()
{
    static std::mutex m;
    return m;
}

orvo::String& definitionsOverride()
{
    static orvo::String folder;
    return folder;
}

orvo::String& vendorFolder()
{
    static orvo::String name(L"ORVO");
    return name;
}

bool hasFolderPart(const orvo::String& path)
{
    return path.find(L'/') != orvo::String::npos || path.find(L'\\') != orvo::String::npos;
}

/// A plain name inside the definitions folder, or an absolute path (installed in place).
bool isSafeFileName(const orvo::String& name)
{
    if (name.empty())
        return true;
    if (name[0] == L'/')
        return name.find(L"/../") == orvo::String::npos && !name.EndsWith(L"/..");
    return !hasFolderPart(name) && name != L"." && name != L"..";
}

orvo::String attr(const orvo::DomElement& e, const wchar_t* name)
{
    bool found = false;
    return e.attribute(name, found);
}

} // namespace

orvo::String vendorFolderName()
{
    std::lock_guard<std::mutex> lock(folderMutex());
    return vendorFolder();
}

void setVendorFolderName(const orvo::String& name)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    vendorFolder() = name;
}

void setDefinitionsFolder(const orvo::String& folder)
{
    std::lock_guard<std::mutex> lock(folderMutex());
    definitionsOverride() = folder;
}

orvo::String definitionsFolder(bool create)
{
    orvo::String folder;
    {
        std::lock_guard<std::mutex> lock(folderMutex());
        folder = definitionsOverride();
    }
    if (folder.empty()) {
        const orvo::String base = orvo::GetSpecialFolder(3);
        if (base.empty())
            return {};
        folder = orvo::AppendPath(orvo::AppendPath(base, vendorFolderName()), L"KIV");
    }
    if (create && !orvo::IsDirectory(folder))
        orvo::CreateDirectories(folder);
    return folder;
}

orvo::String installationsManifestPath()
{
    const orvo::String folder =
        orvo::AppendPath(orvo::AppendPath(orvo::GetSpecialFolder(1), vendorFolderName()), L"v4_00");
    if (!orvo::IsDirectory(folder))
        orvo::CreateDirectories(folder);
    return orvo::AppendPath(folder, L"ecu_installations.xml");
}

// --- the record

orvo::String InstalledEcu::name() const
{
    return identity.getName();
}

orvo::String InstalledEcu::versionKey() const
{
    for (const char* key : {"ModelBuildID", "Version", "EPK", "FileSha1"})
        if (identity.has(key))
            return identity.getString(key);
    return {};
}

orvo::String InstalledEcu::fullPath() const
{
    if (fileName.empty() || hasFolderPart(fileName))
        return fileName;
    return orvo::AppendPath(definitionsFolder(), fileName);
}

std::string InstalledEcu::getFileSha1() const
{
    if (identity.has("FileSha1"))
        return orvo::ToUtf8(identity.getString("FileSha1"));
    try {
        std::uint8_t d[20];
        orvo::FileHash::sha1(fullPath(), d);
        return orvo::BytesToHex(d, 20);
    } catch (const std::exception&) {
        return {};
    }
}

bool operator==(const InstalledEcu& a, const InstalledEcu& b)
{
    return a.fileName == b.fileName && a.originalPath == b.originalPath && a.fileTime == b.fileTime &&
           a.identityText == b.identityText && a.identity.toJson() == b.identity.toJson() &&
           a.checkForUpdates == b.checkForUpdates;
}

// --- the collection

EcuInstallations::EcuInstallations() : m_revision(orvo::Uuid::Generate) {}

std::size_t EcuInstallations::count() const
{
    std::size_t n = 0;
    for (const auto& [name, versions] : m_installations)
        n += versions.size();
    return n;
}

const EcuInstallations::Versions* EcuInstallations::versionsOf(const orvo::String& name) const
{
    if (auto it = m_installations.find(name); it != m_installations.end())
        return &it->second;
    if (auto a = m_aliases.find(name); a != m_aliases.end())
        if (auto it = m_installations.find(a->second); it != m_installations.end())
            return &it->second;
    return nullptr;
}

const InstalledEcu* EcuInstallations::find(const orvo::String& name, const orvo::String& version) const
{
    const Versions* v = versionsOf(name);
    if (!v)
        return nullptr;
    auto it = v->find(version);
    return it == v->end() ? nullptr : &it->second;
}

const InstalledEcu* EcuInstallations::findByIdentity(const EcuIdentity& identity) const
{
    const orvo::String installPath = identity.has("InstallPath") ? identity.getString("InstallPath") : orvo::String();
    auto search = [&](const Versions& versions) -> const InstalledEcu* {
        for (const auto& [key, record] : versions) {
            if (!installPath.empty() && orvo::SameFile(installPath, record.fullPath()))
                return &record;
            if (record.identity.compare(identity))
                return &record;
        }
        return nullptr;
    };
    const orvo::String name = identity.getName();
    if (!name.empty())
        if (const Versions* v = versionsOf(name))
            if (const InstalledEcu* r = search(*v))
                return r;
    for (const auto& [n, versions] : m_installations)
        if (const InstalledEcu* r = search(versions))
            return r;
    return nullptr;
}

const InstalledEcu* EcuInstallations::findInstallationOf(const InstalledEcu& record) const
{
    if (const InstalledEcu* r = findByIdentity(record.identity))
        return r;
    if (const Versions* v = versionsOf(record.name()))
        for (const auto& [key, r] : *v)
            if (r.fullPath() == record.fullPath())
                return &r;
    return nullptr;
}

void EcuInstallations::store(const orvo::String& name, const orvo::String& version, const InstalledEcu& record)
{
    m_installations[name][version] = record;
    const orvo::String trimmed = orvo::Trim(name);
    if (trimmed != name)
        m_aliases[trimmed] = name;
}

bool EcuInstallations::addOrUpdate(const InstalledEcu& record)
{
    InstalledEcu& slot = m_installations[record.name()][record.versionKey()];
    bool copy = !(slot == record);
    if (!copy && !record.originalPath.empty()) {
        try {
            std::uint8_t d[20];
            orvo::FileHash::sha1(record.originalPath, d);
            copy = orvo::BytesToHex(d, 20) != slot.getFileSha1();
        } catch (const std::exception&) {
        }
    }
    if (!copy)
        return false;
    store(record.name(), record.versionKey(), record);
    m_revision.generate();
    return true;
}

bool EcuInstallations::remove(const InstalledEcu& record)
{
    bool removed = false;
    const orvo::String name = record.name();
    auto it = m_installations.find(name);
    if (it == m_installations.end())
        return false;
    if (it->second.erase(record.versionKey())) {
        removed = true;
        m_revision.generate();
    }
    for (auto v = it->second.begin(); v != it->second.end(); ++v) {
        if (v->second.fullPath() == record.fullPath()) {
            it->second.erase(v);
            removed = true;
            m_revision.generate();
            break;
        }
    }
    if (it->second.empty()) {
        m_installations.erase(it);
        for (auto a = m_aliases.begin(); a != m_aliases.end();)
            a = a->second == name ? m_aliases.erase(a) : std::next(a);
    }
    return removed;
}

std::string EcuInstallations::toXml() const
{
    orvo::Dom dom;
    auto root = std::make_unique<orvo::DomElement>(orvo::String(L"installations"));
    root->setAttribute(L"revision", orvo::FromUtf8(m_revision.toPackedString()));
    for (const auto& [name, versions] : m_installations) {
        for (const auto& [version, record] : versions) {
            auto e = std::make_unique<orvo::DomElement>(orvo::String(L"ecu"));
            e->setAttribute(L"name", name);
            e->setAttribute(L"version", version);
            e->setAttribute(L"filename", record.fileName);
            e->setAttribute(L"origpath", orvo::FromUtf8(record.identity.toJson()));
            e->setAttribute(L"check_updates", record.checkForUpdates ? L"1" : L"0");
            root->append(std::move(e));
        }
    }
    dom.document().append(std::move(root));
    orvo::XmlFormat format;
    format.declaration = false;
    format.pretty = true;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n" + orvo::ToUtf8(format.toString(dom));
}

bool EcuInstallations::fromXml(const std::string& text)
{
    orvo::RCPtr<orvo::Dom> dom(new orvo::Dom);
    const orvo::DomParseResult parsed = dom->parse(orvo::FromUtf8(text));
    if (!parsed.ok)
        throw orvo::Exception(orvo::String(orvo::translate(orvo::String("The file is not XML (line %0, column %1)")))
                                  .arg(parsed.line)
                                  .arg(parsed.column)
                                  .str());
    const orvo::DomElement* root = nullptr;
    for (const auto& node : dom->document().children())
        if (const orvo::DomElement* e = node->asElement(); e && e->name() == L"installations")
            root = e;
    if (!root)
        return false;
    const orvo::String revision = attr(*root, L"revision");
    orvo::Uuid newRevision(orvo::Uuid::Generate);
    if (!revision.empty())
        newRevision = orvo::Uuid::fromPackedString(orvo::ToUtf8(revision));
    std::map<orvo::String, Versions> installations;
    std::map<orvo::String, orvo::String> aliases;
    for (const auto& node : root->children()) {
        const orvo::DomElement* e = node->asElement();
        if (!e || e->name() != L"ecu")
            continue;
        InstalledEcu r;
        const orvo::String name = attr(*e, L"name"), version = attr(*e, L"version");
        r.fileName = attr(*e, L"filename");
        if (!isSafeFileName(r.fileName)) {
            orvo::logging::logWarning(orvo::String(orvo::translate(orvo::String("Ignoring the installation of %0: its file name %1 leaves the definitions folder.")))
                                          .arg(name)
                                          .arg(r.fileName)
                                          .str());
            continue;
        }
        r.checkForUpdates = attr(*e, L"check_updates") != L"0";
        const orvo::String orig = attr(*e, L"origpath");
        if (!orig.empty() && orig[0] == L'{') {
            r.identity.parseJson(orvo::ToUtf8(orig));
            r.originalPath = r.identity.getString("OriginalPath");
        } else {
            r.identity = EcuIdentity::fromNameAndVersion(name, version);
            if (!orig.empty()) {
                r.originalPath = orig;
                r.identity.setString("OriginalPath", orig);
            }
        }
        r.identityText = r.identity.toJson();
        const orvo::String full = r.fullPath();
        r.fileTime = !full.empty() && orvo::PathExists(full) ? orvo::GetFileModificationTime(full) : 0;
        installations[name][version] = r;
        const orvo::String trimmed = orvo::Trim(name);
        if (trimmed != name)
            aliases[trimmed] = name;
    }
    m_revision = newRevision;
    m_installations.swap(installations);
    m_aliases.swap(aliases);
    return true;
}

} // namespace orvocom
