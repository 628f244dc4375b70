#include "orvocom/orvocom_ecuinstallhandler.h"

#include "orvo/orvo_digest.h"
#include "orvo/orvo_filehash.h"
#include "orvo/orvo_filesystem.h"
#include "orvo/orvo_hextext.h"
#include "orvo/orvo_messagedelegateserver.h"
#include "orvo/orvo_tfilestream.h"
#include "orvocom/orvocom_ecudef.h"
#include "orvocom/orvocom_globals.h"
#include "orvocom/orvocom_kiv.h"
#include "orvocom/orvocom_kivarchive.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

namespace orvocom {

namespace {

orvo::String tr(const char* text)
{
    return orvo::translate(orvo::String(text));
}

std::string sha1Of(const orvo::String& path)
{
    std::uint8_t d[20];
    orvo::FileHash::sha1(path, d);
    return orvo::BytesToHex(d, 20);
}

std::string sha1OfText(const std::string& text)
{
    std::uint8_t d[20];
    orvo::Sha1(text.data(), text.size(), d);
    return orvo::BytesToHex(d, 20);
}

orvo::String description(const EcuIdentity& identity)
{
    return identity.getDescription();
}

} // namespace

orvo::CriticalSection& installerLock()
{
    static orvo::CriticalSection lock;
    return lock;
}

struct EcuInstallHandler::Lock : orvo::CriticalSection::Scope
{
    Lock() : orvo::CriticalSection::Scope(installerLock()) {}
};

EcuInstallHandler::EcuInstallHandler(const orvo::String& manifestPath) : m_manifestPath(manifestPath) {}

EcuInstallHandler::~EcuInstallHandler() = default;

void EcuInstallHandler::report(const orvo::String& text, orvo::logging::Level level)
{
    orvo::logging::log(level, text);
    orvo::postSignal(message, text, level);
}

void EcuInstallHandler::fail(const orvo::String& title, const orvo::String& details)
{
    report(details.empty() ? title : title + L"\n" + details, orvo::logging::Level::Error);
    throw SetupFailure(title, details);
}

void EcuInstallHandler::readManifestFile(EcuInstallations& into, std::string& digest)
{
    const std::string text = orvo::ReadFileBytes(m_manifestPath);
    digest = sha1OfText(text);
    into.fromXml(text);
}

void EcuInstallHandler::reloadManifest()
{
    Lock lock;
    std::string digest;
    std::string text;
    if (orvo::PathExists(m_manifestPath)) {
        text = orvo::ReadFileBytes(m_manifestPath);
        digest = sha1OfText(text);
    } else {
        // A missing manifest is created empty so that other programs see one.
        orvo::WriteFileBytes(m_manifestPath, "", 0);
    }
    if (!digest.empty() && digest == m_manifestDigest)
        return;
    m_manifestDigest = digest;
    try {
        EcuInstallations loaded = m_installations;
        if (text.empty() || !loaded.fromXml(text))
            return;
        m_installations = std::move(loaded);
    } catch (const orvo::Exception&) {
        const orvo::String moved = m_manifestPath + L".corrupted";
        orvo::MoveFileTo(m_manifestPath, moved, false);
        m_manifestDigest.clear();
        throw SetupFailure(tr("Corrupted ECU Installation Manifest"),
                           orvo::String(tr("ECU installation manifest file appears to be corrupted.\nThe file has been "
                                           "moved to:\n\"%1\".\n\nThis will clear your ECU installation list."))
                               .arg(moved)
                               .str());
    }
    orvo::postSignal(changed, this);
}

void EcuInstallHandler::saveChange(const std::function<bool(EcuInstallations&)>& change)
{
    Lock lock;
    bool anything = false;
    try {
        reloadManifest();
        const orvo::String folder = orvo::GetParentPath(m_manifestPath);
        for (int round = 0; round < 100; ++round) {
            if (!change(m_installations))
                break;
            anything = true;
            const orvo::Uuid written = m_installations.revision();
            const std::string text = m_installations.toXml();
            const orvo::String temporary = orvo::AppendPath(
                folder, orvo::String(L"tmp") + orvo::FromUtf8(orvo::Uuid(orvo::Uuid::Generate).toPackedString()) + L".xml");
            if (!orvo::WriteFileBytes(temporary, text.data(), text.size()))
                throw orvo::Exception(tr("Could not write the temporary file"));
            m_manifestDigest = sha1OfText(text);
            // The rename replaces the manifest in one step: readers and a killed writer never
            // see half a file.
            int attempts = 0;
            while (!orvo::MoveFileTo(temporary, m_manifestPath, false)) {
                if (++attempts > 1000) {
                    orvo::RemoveFile(temporary);
                    throw orvo::Exception(tr("Could not replace the manifest"));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            EcuInstallations fresh;
            std::string digest;
            readManifestFile(fresh, digest);
            if (fresh.revision() == written)
                break;
            m_installations = std::move(fresh);
            m_manifestDigest = digest;
        }
    } catch (const SetupFailure&) {
        throw;
    } catch (const std::exception& e) {
        orvo::logging::logError(orvo::String(tr("Could not write ECU installations file %0: ")).arg(m_manifestPath).str() +
                                orvo::FromUtf8(e.what()));
    }
    if (anything)
        orvo::postSignal(changed, this);
}

EcuInstallations EcuInstallHandler::snapshot()
{
    Lock lock;
    reloadManifest();
    return m_installations;
}

bool EcuInstallHandler::findInstallation(const EcuIdentity& identity, InstalledEcu* out)
{
    Lock lock;
    reloadManifest();
    const InstalledEcu* r = m_installations.findByIdentity(identity);
    if (r && out)
        *out = *r;
    return r != nullptr;
}

bool EcuInstallHandler::findByNameVersion(const orvo::String& name, const orvo::String& version, InstalledEcu* out)
{
    Lock lock;
    reloadManifest();
    const InstalledEcu* r = m_installations.find(name, version);
    if (r && out)
        *out = *r;
    return r != nullptr;
}

bool EcuInstallHandler::isInstalledFile(const orvo::String& path)
{
    Lock lock;
    reloadManifest();
    for (const auto& [name, versions] : m_installations.installations())
        for (const auto& [key, r] : versions)
            if (r.fullPath() == path)
                return true;
    return false;
}

void EcuInstallHandler::install(const Request& request)
{
    if (!request.record)
        throw orvo::InternalException(tr("invalid pointer"));
    InstalledEcu& record = *request.record;
    const EcuIdentity expected = record.identity;
    record.identity = EcuIdentity();
    if (record.originalPath.empty())
        throw orvo::Exception(tr("Expected original_path field to be set"));
    record.originalPath = orvo::NormalizePath(orvo::AbsolutePath(record.originalPath));
    if (!record.fileName.empty())
        throw orvo::Exception(tr("Did not expect filename field to be set"));
    record.fileName = record.originalPath;
    const orvo::String original = record.originalPath;
    const orvo::String invalid = tr("Could not install ECU definition file.  '%1' is not a valid file.");
    if (!orvo::IsRegularFile(original))
        fail(orvo::String(invalid).arg(original).str(), {});

    const bool archive = isEcuDefFile(original);
    std::string digest;
    orvo::String destination = original;
    if (!m_absolutePaths) {
        if (archive) {
            try {
                digest = orvo::ToUtf8(readEcuDefAttributes(original).getString("FileSha1"));
            } catch (const std::exception&) {
            }
            // The digest becomes part of a file name: only a digest, never a path, from the file.
            if (digest.size() != 40 || digest.find_first_not_of("0123456789abcdef") != std::string::npos)
                digest.clear();
        }
        if (digest.empty())
            digest = sha1Of(original);
        const orvo::String folder = definitionsFolder(true);
        orvo::String base = orvo::GetFileStem(original);
        const bool inFolder = orvo::SameFile(orvo::GetParentPath(original), folder);
        if (base.find(orvo::FromUtf8(digest)) == orvo::String::npos && !inFolder)
            base += L"-" + orvo::FromUtf8(digest);
        orvo::String ext = orvo::GetFileExtension(original);
        if (!archive && m_compress)
            ext = L"." + definitionArchiveExtension();
        destination = orvo::AppendPath(folder, base + ext);
    }

    EcuIdentity identity;
    try {
        identity = readDefinitionIdentity(original);
    } catch (const std::exception& e) {
        fail(orvo::String(tr("Could not install ECU definition file.  '%1' is an invalid file.")).arg(original).str(),
             orvo::FromUtf8(e.what()));
    }
    if (identity.size() == 0)
        fail(orvo::String(tr("Could not install ECU definition file.  '%1' is an invalid file.")).arg(original).str(),
             tr("The file names no ECU definition."));
    identity.setString("OriginalPath", original);
    identity.setString("InstallPath", destination);
    identity.setString("FileSha1", orvo::FromUtf8(digest));
    record.identity = identity;
    record.identityText = identity.toJson();

    {
        Lock lock;
        reloadManifest();
        if (const InstalledEcu* existing = m_installations.findByIdentity(identity)) {
            if (request.skipIfInstalled) {
                orvo::logging::logInfo(tr("ECU Definition already installed for ") + description(identity) + tr(" - skipped"));
                return;
            }
            const InstalledEcu installed = *existing;
            if (!digest.empty() && digest == installed.getFileSha1() && orvo::PathExists(installed.fullPath())) {
                bool same = true;
                if (sha1Of(original) != digest)
                    same = orvo::FilesEqual(original, installed.fullPath());
                if (same) {
                    orvo::logging::logInfo(original + tr(" already installed - skipping"));
                    return;
                }
            }
        }
    }
    if (expected.size() != 0 && !identity.compare(expected))
        fail(orvo::String(tr("ECU definition file identity \"%0\" does not match expected identity \"%1\"."))
                 .arg(description(identity))
                 .arg(description(expected))
                 .str(),
             {});

    if (!m_absolutePaths && !orvo::SameFile(destination, original)) {
        if (request.acceptOverwrite && orvo::PathExists(destination) && !request.acceptOverwrite(destination)) {
            orvo::logging::logInfo(tr("ECU definition not installed (overwrite==false): ") + destination);
            return;
        }
        if (orvo::PathExists(destination))
            orvo::SetReadOnly(destination, false);
        if (!archive && m_compress) {
            orvo::logging::logInfo(tr("Writing compressed ECUDEF to: ") + destination);
            orvo::TFileStream in(original, orvo::TFileStream::ModeRead);
            packEcuDefinition(destination, identity, in);
        } else {
            orvo::logging::logInfo(tr("Copying ECU definition to: ") + destination);
            if (!orvo::CopyFileTo(original, destination, true))
                fail(orvo::String(tr("Could not install ECU definition file.  Failed copying file from '%1' to '%2'."))
                         .arg(original)
                         .arg(destination)
                         .str(),
                     {});
        }
    }
    record.fileName = m_absolutePaths ? original : orvo::GetFileName(destination);
    record.fileTime = orvo::PathExists(record.fullPath()) ? orvo::GetFileModificationTime(record.fullPath()) : 0;
    report(orvo::String(tr("Installing ECU Definition for %0: %1")).arg(description(identity)).arg(record.fileName).str(),
           orvo::logging::Level::Info);
    const InstalledEcu copy = record;
    saveChange([copy](EcuInstallations& all) { return all.addOrUpdate(copy); });
}

void EcuInstallHandler::uninstall(const InstalledEcu& record)
{
    Lock lock;
    reloadManifest();
    const InstalledEcu* found = m_installations.findInstallationOf(record);
    if (!found)
        return;
    const InstalledEcu installed = *found;
    report(orvo::String(tr("Un-installing ECU Definition for %0: %1"))
               .arg(description(installed.identity))
               .arg(installed.fileName)
               .str(),
           orvo::logging::Level::Info);
    saveChange([installed](EcuInstallations& all) { return all.remove(installed); });
}

void EcuInstallHandler::stopUpdateChecks(const EcuIdentity& identity)
{
    Lock lock;
    reloadManifest();
    const InstalledEcu* found = m_installations.findByIdentity(identity);
    if (!found)
        return;
    InstalledEcu changedRecord = *found;
    changedRecord.checkForUpdates = false;
    report(orvo::String(tr("Installing ECU Definition for %0: %1"))
               .arg(description(changedRecord.identity))
               .arg(changedRecord.fileName)
               .str(),
           orvo::logging::Level::Info);
    saveChange([changedRecord](EcuInstallations& all) { return all.addOrUpdate(changedRecord); });
}

void EcuInstallHandler::removeMissingInstallations()
{
    Lock lock;
    reloadManifest();
    std::vector<InstalledEcu> missing;
    for (const auto& [name, versions] : m_installations.installations())
        for (const auto& [key, r] : versions)
            if (!orvo::PathExists(r.fullPath()))
                missing.push_back(r);
    for (const InstalledEcu& r : missing) {
        report(orvo::String(tr("Removing missing ECU Definition installation for %0, %1"))
                   .arg(description(r.identity))
                   .arg(r.fullPath())
                   .str(),
               orvo::logging::Level::Info);
        uninstall(r);
    }
}

// --- the store

EcuDefinitionStore::EcuDefinitionStore() : m_handler(std::make_unique<EcuInstallHandler>(installationsManifestPath())) {}

EcuDefinitionStore& EcuDefinitionStore::instance()
{
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    static EcuDefinitionStore store;
    return store;
}

bool EcuDefinitionStore::findInstallation(const EcuIdentity& identity, InstalledEcu* out)
{
    return instance().handler().findInstallation(identity, out);
}

bool EcuDefinitionStore::findByNameVersion(const orvo::String& name, const orvo::String& version, InstalledEcu* out)
{
    return instance().handler().findByNameVersion(name, version, out);
}

orvo::String EcuDefinitionStore::findPath(const EcuIdentity& identity)
{
    InstalledEcu r;
    return findInstallation(identity, &r) ? r.fullPath() : orvo::String();
}

bool EcuDefinitionStore::isInstalled(const EcuIdentity& identity)
{
    const orvo::String path = findPath(identity);
    return !path.empty() && orvo::PathExists(path);
}

orvo::String EcuDefinitionStore::pathByNameVersion(const orvo::String& name, const orvo::String& version)
{
    InstalledEcu r;
    return findByNameVersion(name, version, &r) ? r.fullPath() : orvo::String();
}

bool EcuDefinitionStore::isInstalledFile(const orvo::String& path)
{
    return instance().handler().isInstalledFile(path);
}

orvo::RefCountedGuardedPtr<Kiv> loadDefinitionFile(const orvo::String& path, std::int32_t* status)
{
    if (path.empty())
        return {};
    orvo::RefCountedGuardedPtr<Kiv> kiv(new Kiv());
    KivArchive ar(path, KivArchive::Reading);
    kiv->serialize(ar);
    if (status)
        *status = 0;
    return kiv;
}

EcuIdentity readDefinitionIdentity(const orvo::String& path)
{
    const orvo::String ext = orvo::ToLower(orvo::GetFileExtensionNoDot(path));
    if (ext == L"a2l")
        return readDescriptionIdentity(path);
    if (isEcuDefFile(path))
        return readEcuDefAttributes(path);
    try {
        orvo::RefCountedGuardedPtr<Kiv> kiv = loadDefinitionFile(path);
        return kiv ? definitionIdentityOf(*kiv) : EcuIdentity();
    } catch (const std::exception&) {
        return EcuIdentity();
    }
}

bool definitionFileMatches(const orvo::String& path, const EcuIdentity& identity)
{
    const orvo::String ext = orvo::ToLower(orvo::GetFileExtensionNoDot(path));
    if (isEcuDefFile(path))
        return readEcuDefAttributes(path).compare(identity);
    if (ext == L"kiv") {
        orvo::RefCountedGuardedPtr<Kiv> kiv = loadDefinitionFile(path);
        if (!kiv || definitionIdentityOf(*kiv).getName() != identity.getName() ||
            definitionIdentityOf(*kiv).getVersion() != identity.getVersion())
            return false;
        return readDefinitionIdentity(path).compare(identity);
    }
    if (ext != L"a2l")
        return false;
    if (identity.has("FileName")) {
        const std::string name = orvo::ToLowerCopy(orvo::ToUtf8(identity.getString("FileName")));
        if (orvo::ToLowerCopy(orvo::ToUtf8(path)).find(name) != std::string::npos)
            return readDefinitionIdentity(path).compare(identity);
    }
    std::vector<std::string> values;
    for (const char* key : {"XcpStationID", "ProjectName", "ECU", "FileName", "EPK"})
        if (auto v = identity.getStringValue(key); v && !v->empty())
            values.push_back(*v);
    if (values.empty())
        return false;
    const std::string text = orvo::ReadFileBytes(path);
    if (text.size() <= 3)
        return false;
    // Descriptions in UTF-16 or UTF-32 need the description reader above this library.
    const auto b = [&](std::size_t i) { return std::uint8_t(text[i]); };
    if ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF) || (b(0) == 0 && b(1) == 0))
        return readDefinitionIdentity(path).compare(identity);
    for (const std::string& v : values)
        if (text.find(v) != std::string::npos)
            return readDefinitionIdentity(path).compare(identity);
    return false;
}

void installDefinitionRecord(InstalledEcu* record, const EcuInstallHandler::AcceptOverwrite& acceptOverwrite)
{
    if (!record)
        throw orvo::InternalException(tr("invalid pointer"));
    EcuInstallHandler::Request request;
    request.record = record;
    request.acceptOverwrite = acceptOverwrite;
    EcuDefinitionStore::instance().handler().install(request);
}

void installDefinitionFile(const orvo::String& path)
{
    InstalledEcu record;
    record.originalPath = path;
    installDefinitionRecord(&record, {});
}

void uninstallDefinition(const InstalledEcu& record)
{
    EcuDefinitionStore::instance().handler().uninstall(record);
}

} // namespace orvocom
